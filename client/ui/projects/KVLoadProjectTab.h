#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/ui/kit/KVViewForEmptyScreenComponent.h"
#include "client/ui/projects/tree/KVLoadProjectTabContent.h"

#include <memory>

/**
    The tab of the user's cloud projects ("Load project"): the project tree under its header
    bar, and an empty screen ("Start tracking") over it while the project service has no
    project at all. A chat workspace can sit beside the content, split by a resizer bar.
*/
class KVLoadProjectTab : public KVLaunchWindowTabContentComponent,
                         private juce::ActionListener
{
public:
    /** The resizer bar between the content and the workspace. */
    class CSplitterLookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        void drawStretchableLayoutResizerBar (juce::Graphics&, int width, int height, bool isVerticalBar,
                                              bool isMouseOver, bool isMouseDragging) override;
    };

    KVLoadProjectTab();
    ~KVLoadProjectTab() override;

    /** Selects and opens the project in the list; false when the list does not show it. */
    bool linkProject (unsigned long long projectId);
    unsigned long long getLastLinkedProject() const { return lastLinkedProject; }

    /** Adds the listener (once) to the empty-screen view; null is ignored. */
    void setEmptyScreenButtonListener (KVViewForEmptyScreenComponent::Listener*);
    KVViewForEmptyScreenComponent& getEmptyScreen() { return emptyScreen; }
    KVLoadProjectTabContent& getContent()           { return content; }

    /** The chat room shown beside the list, 0 when none (no view of the client places one). */
    juce::int64 GetWorkspaceRoomId() const;
    void CloseWorkspace();

    int getProgressBarY() override;
    void parentSizeChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void actionListenerCallback (const juce::String& message) override;

    KVLoadProjectTabContent content { *this };
    CSplitterLookAndFeel splitterLook;
    juce::StretchableLayoutManager layout;
    std::unique_ptr<juce::Component> resizerBar, workspace;
    KVViewForEmptyScreenComponent emptyScreen;
    unsigned long long lastLinkedProject = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLoadProjectTab)
};
