#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/**
    The side menu of a chat room's attachments view ("< Back", "Attachments", "Branches"),
    lying over the launch window's tab column. It shows itself while a registered attachments
    view of a known room is visible in the same window: "Branches" only for a project room.
    The conversation views of the launch window's tabs (and of chat tabs) register their
    attachments views when they first open them.

    The tabbed panel that holds it deletes it. The accessor then makes a new one rather than
    handing out the deleted menu. Message thread only.
*/
class KVLaunchWindowWorkspaceFileViewMenu : public juce::Component,
                                            public juce::ComponentListener,
                                            public juce::Button::Listener
{
public:
    /** One entry of the menu: its text on the tab column's colours, lit while selected. */
    class CMenuButton : public juce::Button
    {
    public:
        explicit CMenuButton (const juce::String& text);

        void setSelected (bool shouldBeSelected);
        bool isSelected() const { return selected; }

        void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    private:
        bool selected = false;
    };

    /** Tells the menu when a registered view is shown or hidden (also through its parents). */
    class KVWorkspaceFileViewWatcher : public juce::ComponentMovementWatcher,
                                       public juce::ReferenceCountedObject
    {
    public:
        KVWorkspaceFileViewWatcher (KVLaunchWindowWorkspaceFileViewMenu& menu, juce::Component* view);

        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override {}
        void componentVisibilityChanged() override;

    private:
        KVLaunchWindowWorkspaceFileViewMenu& menu;
        juce::Component::SafePointer<juce::Component> view;
    };

    KVLaunchWindowWorkspaceFileViewMenu();
    ~KVLaunchWindowWorkspaceFileViewMenu() override;

    JUCE_DECLARE_SINGLETON (KVLaunchWindowWorkspaceFileViewMenu, false)

    void RegisterWorkspaceView (juce::Component* view);
    bool WorkspaceViewIsRegistered (juce::Component* view) const;
    void UnregisterWorkspaceView (juce::Component* view);
    /** Shows the menu for a visible attachments view of a known room, hides it otherwise. */
    void HandleWorkspaceVisibilityChange (juce::Component* view);

    juce::Component* getCurrentView() const  { return currentView.getComponent(); }
    CMenuButton& getAttachmentsButton()      { return attachmentsButton; }
    CMenuButton& getBranchesButton()         { return branchesButton; }
    juce::TextButton& getBackButton()        { return backButton; }

    void componentParentHierarchyChanged (juce::Component& view) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int rowHeight = 33;

private:
    juce::TextButton backButton { "backButton" };
    CMenuButton attachmentsButton { "Attachments" }, branchesButton { "Branches" };
    std::map<juce::Component*, juce::ReferenceCountedObjectPtr<KVWorkspaceFileViewWatcher>> views;
    juce::Component::SafePointer<juce::Component> currentView;

    JUCE_DECLARE_NON_COPYABLE (KVLaunchWindowWorkspaceFileViewMenu)
};
