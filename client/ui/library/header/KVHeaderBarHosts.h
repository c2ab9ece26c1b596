#pragma once

#include <vector>

class KVUser;

/**
    What the sound-library header bar asks of the samples tab that holds it. The tab
    implements it; the bar finds it as the tab it was built with or as an ancestor.
*/
class KVSoundLibraryHeaderBarTab
{
public:
    virtual ~KVSoundLibraryHeaderBarTab() = default;

    /** The tab's library panel shares its ticked own items with the users the share dialog
        returned. */
    virtual void shareItemsWithSelectionToUsers (std::vector<KVUser*> users) = 0;

    /** The bar's height changed (the tags panel opened or closed): the tab lays out its
        children again and places its progress bar. */
    virtual void headerBarHeightChanged() = 0;
};

/**
    What the reduced header bar asks of the status-bar popup above it when the tags panel
    opens or closes: the popup takes the panel's height into account and resizes itself.
*/
class KVSoundLibraryHeaderBarPopup
{
public:
    virtual ~KVSoundLibraryHeaderBarPopup() = default;

    virtual void setHeightOfTagsPanel (int height) = 0;
    virtual void updateBounds() = 0;
};
