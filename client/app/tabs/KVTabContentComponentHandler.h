#pragma once

class KVLaunchWindowTabContentComponent;

/** Keeps the launch-window tab that hosts a view (not owned); the tab sets it right after
    making the view. */
class KVTabContentComponentHandler
{
public:
    virtual ~KVTabContentComponentHandler() = default;

    void setTabContent (KVLaunchWindowTabContentComponent* content) { tabContent = content; }
    KVLaunchWindowTabContentComponent* getTabContent() const      { return tabContent; }

protected:
    KVLaunchWindowTabContentComponent* tabContent = nullptr;   // not owned
};
