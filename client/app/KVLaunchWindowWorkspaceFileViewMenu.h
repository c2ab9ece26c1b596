#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The side menu of a chat room's attachments view ("< Back", "Attachments", "Branches"),
    lying over the launch window's tab column. It shows itself only while a registered
    attachments view of a chat tab is visible, and the launch window has no chat tab, so here
    it stays hidden; the chat views fill it in.

    The tabbed panel that holds it deletes it. The accessor then makes a new one rather than
    handing out the deleted menu.
*/
class KVLaunchWindowWorkspaceFileViewMenu : public juce::Component
{
public:
    KVLaunchWindowWorkspaceFileViewMenu();
    ~KVLaunchWindowWorkspaceFileViewMenu() override;

    JUCE_DECLARE_SINGLETON (KVLaunchWindowWorkspaceFileViewMenu, false)

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE (KVLaunchWindowWorkspaceFileViewMenu)
};
