#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/ui/kit/KVViewForEmptyScreenComponent.h"

/**
    The tab of the user's cloud projects ("Load project"). Until its project list is built it
    shows its empty-screen view, whose button switches project watching on and scans.
*/
class KVLoadProjectTab : public KVLaunchWindowTabContentComponent
{
public:
    KVLoadProjectTab();
    ~KVLoadProjectTab() override;

    /** Selects and opens the project in the list; false when the list does not hold it. */
    bool linkProject (unsigned long long projectId);
    unsigned long long getLastLinkedProject() const { return lastLinkedProject; }

    /** Adds the listener (once) to the empty-screen view; null is ignored. */
    void setEmptyScreenButtonListener (KVViewForEmptyScreenComponent::Listener*);
    KVViewForEmptyScreenComponent& getEmptyScreen() { return emptyScreen; }

    /** The chat room open in the tab, 0 when none. */
    juce::int64 GetWorkspaceRoomId() const { return 0; }
    void CloseWorkspace() {}

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KVViewForEmptyScreenComponent emptyScreen;
    unsigned long long lastLinkedProject = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLoadProjectTab)
};
