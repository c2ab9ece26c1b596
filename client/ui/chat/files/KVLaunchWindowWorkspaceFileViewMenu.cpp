/*
 * Keeps one side menu in step with the attachments view that is on screen. Registering a view
 * attaches two listeners: a watcher that reports when it is shown or hidden, and the menu itself,
 * which replaces the watcher when the view changes parents. Reports end in
 * HandleWorkspaceVisibilityChange, which decides whether the menu shows and records the view that
 * button clicks are passed on to. The map is keyed by raw pointers, so a view has to be
 * unregistered before it is destroyed.
 */
#include "client/ui/chat/files/KVLaunchWindowWorkspaceFileViewMenu.h"

#include "client/comm/ChatManager.h"
#include "client/ui/chat/files/KVChatTabWorkspaceFileView.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/skins/KVBackButtonLookAndFeel.h"

JUCE_IMPLEMENT_SINGLETON (KVLaunchWindowWorkspaceFileViewMenu)

//==============================================================================
KVLaunchWindowWorkspaceFileViewMenu::CMenuButton::CMenuButton (const juce::String& text)
    : juce::Button ({})
{
    setButtonText (text);
}

void KVLaunchWindowWorkspaceFileViewMenu::CMenuButton::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void KVLaunchWindowWorkspaceFileViewMenu::CMenuButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool lit = isMouseOver || isButtonDown || selected;
    g.fillAll (lit ? KVAppColours::TabBarButtonSelectedBackground : KVAppColours::TabBarButtonBackground);
    g.setColour (lit ? KVAppColours::TabBarButtonSelectedTextColour : KVAppColours::TabBarButtonTextColour);
    // The text starts 15 pixels in and its width shrinks by the same 15, so in a 200 pixel button
    // it runs from 15 to 200.
    g.drawText (getButtonText(), 15, 0, getWidth() - 15, getHeight(), juce::Justification::centredLeft, true);
}

//==============================================================================
KVLaunchWindowWorkspaceFileViewMenu::KVWorkspaceFileViewWatcher::KVWorkspaceFileViewWatcher (KVLaunchWindowWorkspaceFileViewMenu& owner,
                                                                                              juce::Component* watched)
    : juce::ComponentMovementWatcher (watched), menu (owner), view (watched)
{
}

void KVLaunchWindowWorkspaceFileViewMenu::KVWorkspaceFileViewWatcher::componentVisibilityChanged()
{
    menu.HandleWorkspaceVisibilityChange (view.getComponent());
}

//==============================================================================
KVLaunchWindowWorkspaceFileViewMenu::KVLaunchWindowWorkspaceFileViewMenu()
{
    setName ("workspaceFileViewMenu");

    backButton.setButtonText ("< Back");
    backButton.setLookAndFeel (KVBackButtonLookAndFeel::getInstance());
    branchesButton.setVisible (false);
    // addChildComponent leaves a button's visibility as it is, so Back and Attachments are
    // switched on below while Branches waits for a project room.
    for (auto* button : { (juce::Button*) &backButton, (juce::Button*) &attachmentsButton, (juce::Button*) &branchesButton })
    {
        button->addListener (this);
        addChildComponent (button);
    }
    backButton.setVisible (true);
    attachmentsButton.setVisible (true);
}

KVLaunchWindowWorkspaceFileViewMenu::~KVLaunchWindowWorkspaceFileViewMenu()
{
    // The listeners come off while the keys still point to live views. Clearing the map then
    // releases the watchers, which hold a reference to this menu.
    for (auto& [view, watcher] : views)
        view->removeComponentListener (this);
    views.clear();

    for (auto* button : { (juce::Button*) &backButton, (juce::Button*) &attachmentsButton, (juce::Button*) &branchesButton })
        button->removeListener (this);
    backButton.setLookAndFeel (nullptr);
    clearSingletonInstance();
}

void KVLaunchWindowWorkspaceFileViewMenu::RegisterWorkspaceView (juce::Component* view)
{
    if (view == nullptr || WorkspaceViewIsRegistered (view))
        return;

    // The map's counted pointer takes ownership of the watcher. Nothing is evaluated here, so a
    // view that is already visible brings the menu up at its next visibility change or through a
    // direct call to HandleWorkspaceVisibilityChange.
    views[view] = new KVWorkspaceFileViewWatcher (*this, view);
    view->addComponentListener (this);
}

bool KVLaunchWindowWorkspaceFileViewMenu::WorkspaceViewIsRegistered (juce::Component* view) const
{
    return views.find (view) != views.end();
}

void KVLaunchWindowWorkspaceFileViewMenu::UnregisterWorkspaceView (juce::Component* view)
{
    const auto found = views.find (view);
    if (found == views.end())
        return;

    views.erase (found);
    view->removeComponentListener (this);
    // Removing the current view hides the menu; removing another one leaves it as it is. With no
    // current view the call merely hides it again.
    if (currentView.getComponent() == view || currentView == nullptr)
        HandleWorkspaceVisibilityChange (nullptr);
}

void KVLaunchWindowWorkspaceFileViewMenu::HandleWorkspaceVisibilityChange (juce::Component* view)
{
    // Cleared first, so that a failed test below leaves a hidden menu and no view for the buttons
    // to act on.
    currentView = nullptr;
    bool show = false, projectRoom = false;

    // The view counts while it and its parents are visible, in the window this menu lies in
    // (a conversation moved into a chat window of its own takes no menu of the launch window).
    const auto shown = [this] (juce::Component& c)
    {
        for (auto* p = &c; p != nullptr; p = p->getParentComponent())
            if (! p->isVisible())
                return false;
        return getParentComponent() != nullptr && c.getTopLevelComponent() == getTopLevelComponent();
    };

    auto* fileView = dynamic_cast<KVChatTabWorkspaceFileView*> (view);
    if (fileView != nullptr && shown (*fileView) && fileView->getRoomID() != 0)
    {
        const auto roomId = fileView->getRoomID();
        const auto room = ChatManager::getInstance()->GetRoomByID (roomId, false);
        // A room counts as known when it carries the id that was asked for.
        if (room.GetId() == roomId)
        {
            currentView = fileView;
            show = true;
            projectRoom = room.getType() == "project";
        }
    }

    branchesButton.setVisible (projectRoom);
    setVisible (show);

    if (show)
    {
        // show is set after fileView has passed its null test, so the pointer can be used here.
        // The highlight is read from the view rather than remembered by the menu.
        const bool branches = fileView->IsBranchesShowing();
        branchesButton.setSelected (branches);
        attachmentsButton.setSelected (! branches);
        toFront (false);
    }
}

void KVLaunchWindowWorkspaceFileViewMenu::componentParentHierarchyChanged (juce::Component& view)
{
    // The watcher follows the parents it was made with: a view moved elsewhere gets a new one.
    const auto found = views.find (&view);
    if (found != views.end())
        found->second = new KVWorkspaceFileViewWatcher (*this, &view);
}

void KVLaunchWindowWorkspaceFileViewMenu::buttonClicked (juce::Button* button)
{
    auto* fileView = dynamic_cast<KVChatTabWorkspaceFileView*> (currentView.getComponent());

    if (button == &attachmentsButton || button == &branchesButton)
    {
        const bool branches = button == &branchesButton;
        branchesButton.setSelected (branches);
        attachmentsButton.setSelected (! branches);
        if (fileView != nullptr)
        {
            if (branches)
                fileView->ShowBranches();
            else
                fileView->ShowAttachments();
        }
    }
    else if (button == &backButton && fileView != nullptr)
    {
        // The click is handed on with the menu's own button, whose name is still "backButton"
        // although its text reads "< Back".
        fileView->buttonClicked (button);
    }
}

void KVLaunchWindowWorkspaceFileViewMenu::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabBarBackground);
}

void KVLaunchWindowWorkspaceFileViewMenu::resized()
{
    // With rows of 33 pixels the buttons start at 0, 33 and 66. Branches gets its place even while
    // hidden, so showing it needs no new layout.
    backButton.setBounds (0, 0, getWidth(), rowHeight);
    attachmentsButton.setBounds (0, backButton.getBottom(), getWidth(), rowHeight);
    branchesButton.setBounds (0, attachmentsButton.getBottom(), getWidth(), rowHeight);
}
