#pragma once

class KVTagsPanel;

/** What the tags panel asks of the bar that holds it: tell its listeners that the panel
    closes, and show or hide the panel (the status-bar popup's bar follows the used tags). */
class KVTagsPanelHost
{
public:
    virtual ~KVTagsPanelHost() = default;
    virtual void notify() = 0;
    virtual void setTagsPanelVisible (bool visible) = 0;
};
