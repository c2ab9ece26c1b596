/*
 * Shows the user's invitations in one of two lists and keeps them current from a worker thread.
 * The poller asks the project service on its own thread; when that reports true, it has
 * INVITES_UPDATE_VIEW delivered on the message thread. The view then copies the list and runs
 * buttonClicked for the lit toggle, the same path a real click takes. That method sets the tab's
 * badge, filters the copy into the rows of the chosen list and ends with the choice between list
 * and empty screen.
 */
#include "client/ui/chat/invites/KVITSentReceivedView.h"

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"
#include "client/comm/ChatManager.h"
#include "client/library/ImageCacher.h"
#include "client/model/UserInfoManager.h"
#include "client/model/records/KVInvite.h"
#include "client/net/Web.h"
#include "client/ui/chat/KVChatImages.h"
#include "client/ui/chat/invites/KVInviteSendDialog.h"
#include "client/ui/chat/KVChatButtons.h"
#include "client/ui/kit/KVAppColours.h"

namespace
{
    constexpr int sentReceivedHeaderHeight = 33;
}

//==============================================================================
KVITSentReceivedViewHeaderBar::KVITSentReceivedViewHeaderBar()
{
    sentButton.setName ("sentButton");
    receivedButton.setName ("receivedButton");
    for (auto* b : { &sentButton, &receivedButton })
    {
        b->setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
        // A click on the lit button turns it off; the view's buttonClicked then sets it on again
        // through setToggleStateButton, so one of the two stays lit.
        b->setClickingTogglesState (true);
        b->addListener (this);
        addAndMakeVisible (b);
    }
    KVChatButtons::setUp (composeButton, KVChatImages::get (KVChatImages::Kind::compose), this);
    addAndMakeVisible (composeButton);
}

KVITSentReceivedViewHeaderBar::~KVITSentReceivedViewHeaderBar()
{
    setButtonsDelegate (nullptr);
    for (juce::Button* b : { (juce::Button*) &sentButton, (juce::Button*) &receivedButton, (juce::Button*) &composeButton })
        b->removeListener (this);
}

void KVITSentReceivedViewHeaderBar::setButtonsDelegate (juce::Button::Listener* newDelegate)
{
    for (juce::Button* b : { (juce::Button*) &sentButton, (juce::Button*) &receivedButton, (juce::Button*) &composeButton })
    {
        if (delegate != nullptr)
            b->removeListener (delegate);
        if (newDelegate != nullptr)
            b->addListener (newDelegate);
    }
    delegate = newDelegate;
}

juce::Button* KVITSentReceivedViewHeaderBar::getToggledButton() const
{
    // The result is null until the deferred first toggle has run, so callers have to test for it.
    if (sentButton.getToggleState())
        return const_cast<juce::TextButton*> (&sentButton);
    if (receivedButton.getToggleState())
        return const_cast<juce::TextButton*> (&receivedButton);
    return nullptr;
}

void KVITSentReceivedViewHeaderBar::setToggleStateButton (juce::Button* button)
{
    if (button == &sentButton || button == &receivedButton)
    {
        // No notification is sent, as the view calls this from its own buttonClicked and would be
        // entered again.
        sentButton.setToggleState (button == &sentButton, juce::dontSendNotification);
        receivedButton.setToggleState (button == &receivedButton, juce::dontSendNotification);
    }
}

void KVITSentReceivedViewHeaderBar::setToggleButton (int which)
{
    // Turned on as a click turns it on, once the caller has finished building, but without a
    // click's flash: in a tab not in view the flash is never painted, and its timer would then
    // wake the program ten times a second for as long as the view lives.
    auto* button = which == 0 ? &sentButton : which == 1 ? &receivedButton : nullptr;
    if (button == nullptr)
        return;
    juce::MessageManager::callAsync ([toTurnOn = juce::Component::SafePointer<juce::Button> (button)]
    {
        if (toTurnOn != nullptr && ! toTurnOn->getToggleState())
            toTurnOn->setToggleState (true, juce::sendNotification);
    });
}

void KVITSentReceivedViewHeaderBar::buttonClicked (juce::Button* button)
{
    if (button == &sentButton)
        receivedButton.setToggleState (false, juce::dontSendNotification);
    else if (button == &receivedButton)
        sentButton.setToggleState (false, juce::dontSendNotification);
}

void KVITSentReceivedViewHeaderBar::resized()
{
    const int h = getHeight();
    // The width of 10 is a placeholder that changeWidthToFitText replaces. Received starts one
    // pixel inside Sent so that their edges overlap: with Sent 60 wide it starts at 59.
    sentButton.setBounds (0, 0, 10, h);
    sentButton.changeWidthToFitText();
    receivedButton.setBounds (sentButton.getRight() - 1, 0, 10, h);
    receivedButton.changeWidthToFitText();
    composeButton.setBounds (getWidth() - h, 0, h, h);
}

void KVITSentReceivedViewHeaderBar::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabHeaderBackgroundColour);
}

//==============================================================================
std::atomic<int> InvitesUpdateThread::intervalMs { 1000 };

// Zero and negative values become 1, since Thread::wait takes a negative time as a wait without
// end.
void InvitesUpdateThread::setInterval (int milliseconds) { intervalMs.store (juce::jmax (1, milliseconds)); }

InvitesUpdateThread::InvitesUpdateThread (KVITSentReceivedView& owner)
    : KVChatWorkerThread ("InvitesUpdateThread"), view (&owner)
{
}

void InvitesUpdateThread::run()
{
    // Told to exit (its owner stops and joins it), the thread abandons its REST call.
    const WEB::AbortScope stopsWithTheThread;

    while (! threadShouldExit())
    {
        // Only a user with projects has invitations to fetch.
        auto* projects = IProjectManager::GetManagerIfExists();
        if (projects != nullptr && ! projects->accessProjectList().empty() && ! threadShouldExit())
        {
            if (projects->getInvites())
            {
                // The lambda takes its own copy of the safe pointer, so it does not depend on this
                // thread still existing when the message is delivered.
                juce::MessageManager::callAsync ([target = view]
                {
                    if (auto* v = target.getComponent())
                        v->actionListenerCallback ("INVITES_UPDATE_VIEW");
                });
            }
        }

        if (! threadShouldExit())
            wait (intervalMs.load());
    }

    finish();
}

//==============================================================================
std::function<int()> KVITSentReceivedView::runSendDialog = []
{
    KVInviteSendDialog dialog;
    return dialog.runModalLoop();
};

KVITSentReceivedView::KVITSentReceivedView()
{
    // The project manager and the image cacher are listened to if they exist by now;
    // UserInfoManager is fetched through getInstance. The weak references let the destructor skip
    // a broadcaster that has gone first.
    if (auto* projects = IProjectManager::GetManagerIfExists())
        broadcasters.push_back (projects);
    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        broadcasters.push_back (images);
    broadcasters.push_back (UserInfoManager::getInstance());
    for (auto& b : broadcasters)
        b->addActionListener (this);

    headerBar = std::make_unique<KVITSentReceivedViewHeaderBar>();
    headerBar->setButtonsDelegate (this);
    addAndMakeVisible (headerBar.get());

    sentList = std::make_unique<KVITSentListBox>();
    addAndMakeVisible (sentList.get());
    // The received list does not exist yet and the view is already the header's delegate. This
    // works because setToggleButton defers the click to a later message; a direct click would
    // reach buttonClicked with receivedList still null.
    headerBar->setToggleButton (1);
    receivedList = std::make_unique<KVITReceivedListBox>();
    addChildComponent (receivedList.get());

    emptyView = std::make_unique<KVViewForEmptyScreenComponent>();
    emptyView->setAlwaysOnTop (true);
    emptyView->setText ("No invites to show, start by inviting your \n friends to your projects");
    emptyView->setButtonText ("Send invites");
    emptyView->addListener (this);
    emptyView->setCentredIcon (KVChatImages::get (KVChatImages::Kind::emptyInvites));
    addAndMakeVisible (emptyView.get());

    // Started last, when the parts its reports reach are in place. The raw pointer is taken before
    // the move hands ownership to the chat workers, and serves to signal the thread.
    auto poller = std::make_unique<InvitesUpdateThread> (*this);
    updateThread = poller.get();
    KVChatWorkers::getInstance().start (std::move (poller));
    setVisible (true);
}

KVITSentReceivedView::~KVITSentReceivedView()
{
    for (auto& b : broadcasters)
        if (auto* alive = b.get())
            alive->removeActionListener (this);

    // The poller is asked to stop; a fetch in progress ends on its own time and the reaper
    // joins the thread then. Nobody waits for the network here, and nothing is killed.
    if (updateThread != nullptr)
    {
        // The exit flag is set before the wake-up: woken first, the thread could find the flag
        // clear and begin another wait.
        updateThread->signalThreadShouldExit();
        updateThread->notify();
        updateThread = nullptr;
    }

    headerBar.reset();
    sentList.reset();
    receivedList.reset();
    emptyView.reset();
}

int KVITSentReceivedView::getProgressBarY() const
{
    return headerBar->getBottom();
}

int KVITSentReceivedView::pendingCount (const std::vector<IProjectManager::InvitePtr>& list)
{
    return (int) std::count_if (list.begin(), list.end(), [] (const IProjectManager::InvitePtr& i)
    {
        return i != nullptr && ! i->getIsSent() && i->GetStatus() == 0;
    });
}

// Reached by clicks and also called directly by the update message and by linkInvitation, so it
// has to work whatever the toggles show.
void KVITSentReceivedView::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();
    if (name == "newImageButton")
    {
        showNewInvitesView();
        updateEmptyView();
        return;
    }
    if (name != "sentButton" && name != "receivedButton")
        return;

    // Counted from the whole list, so the badge is the same whichever list is shown. Without a
    // tab, a panel or an index of at least 0 the badge is left alone.
    const auto pending = pendingCount (invitations);
    if (ownerTab != nullptr && ownerTab->getTabbedPanelInterface() != nullptr && ownerTab->getIndex() >= 0)
        ownerTab->getTabbedPanelInterface()->setNumEventsForTab (ownerTab->getLayer(), ownerTab->getIndex(), (unsigned long) pending);

    std::vector<IProjectManager::InvitePtr> shown;
    const bool sent = name == "sentButton";
    for (const auto& invite : invitations)
    {
        if (invite == nullptr)
            continue;
        // A sent invitation with status 4 is listed and one with status 3 is not; a received one
        // with status 1 appears in neither list.
        if (sent ? (invite->getIsSent() && shownAsSent (invite->GetStatus()))
                 : (! invite->getIsSent() && invite->GetStatus() == 0))
            shown.push_back (invite);
    }

    ListBoxAndModelInterface& list = sent ? (ListBoxAndModelInterface&) *sentList : *receivedList;
    // The rows have to be in place before updateContent() reads their number. The other list is
    // hidden and keeps its old rows until its own button is handled.
    list.setRows (std::move (shown));
    sentList->setVisible (sent);
    receivedList->setVisible (! sent);
    headerBar->setToggleStateButton (button);
    list.updateContent();
    // Comes last because it looks at which list is visible and whether its rows are empty.
    updateEmptyView();
}

void KVITSentReceivedView::updateEmptyView()
{
    const ListBoxAndModelInterface* visibleList = sentList->isVisible() ? (ListBoxAndModelInterface*) sentList.get()
                                                : receivedList->isVisible() ? (ListBoxAndModelInterface*) receivedList.get()
                                                                            : nullptr;
    emptyView->setVisible (visibleList == nullptr || visibleList->getRows().empty());
}

void KVITSentReceivedView::actionListenerCallback (const juce::String& message)
{
    if (message == "INVITES_UPDATE_VIEW")
    {
        // Without a project manager the old copy stays. With no toggle lit yet nothing is
        // refilled; the deferred first toggle then works from this copy.
        if (auto* projects = IProjectManager::GetManagerIfExists())
            invitations = projects->accessInvites();
        if (auto* toggled = headerBar->getToggledButton())
            buttonClicked (toggled);
    }
    else if (message == "USER_DOWNLOADED" || message == "ALL_THUMBNAILS_LOADED")
    {
        // The invitations are not read again: the visible list is merely asked to refresh its
        // rows.
        if (receivedList->isVisible())
            receivedList->updateContent();
        if (sentList->isVisible())
            sentList->updateContent();
    }
}

void KVITSentReceivedView::emptyScreenButtonClicked (juce::Button*)
{
    showNewInvitesView();
}

void KVITSentReceivedView::showNewInvitesView()
{
    if (! runSendDialog)
        return;

    // A dialog that ends with a chat room's id opens that conversation in the tab. The send
    // dialog itself always closes with 0: no conversation follows a sending.
    juce::Component::SafePointer<KVITSentReceivedView> self (this);
    // The modal loop goes on delivering messages, so the view can be deleted while the dialog is
    // open; self is tested before openRoom is used.
    const auto roomId = (juce::int64) runSendDialog();
    if (roomId == 0 || self == nullptr)
        return;

    const auto room = ChatManager::getInstance()->GetRoomByID (roomId, false);
    if (openRoom)
        openRoom (room);
}

void KVITSentReceivedView::linkInvitation (unsigned long long id)
{
    for (const auto& invite : invitations)
    {
        if (invite == nullptr || (juce::int64) invite->GetID() != (juce::int64) id)
            continue;

        // buttonClicked is called directly because setting a toggle that is already on would do
        // nothing. It has to come before the scroll, which searches the rows it fills. An
        // invitation filtered out there, such as a received one with status 1, switches the list
        // but is not scrolled to.
        auto& button = invite->getIsSent() ? (juce::Button&) headerBar->getSentButton() : (juce::Button&) headerBar->getReceivedButton();
        buttonClicked (&button);
        scrollToInviteId (invite->getIsSent() ? (ListBoxAndModelInterface*) sentList.get() : (ListBoxAndModelInterface*) receivedList.get(), id);
        return;
    }
}

void KVITSentReceivedView::resized()
{
    const int w = getWidth(), h = getHeight();
    headerBar->setBounds (0, 0, w, sentReceivedHeaderHeight);
    for (juce::Component* c : { (juce::Component*) sentList.get(), (juce::Component*) receivedList.get(), (juce::Component*) emptyView.get() })
        c->setBounds (0, headerBar->getBottom() + 1, w, h - sentReceivedHeaderHeight);
    updateEmptyView();
}

void KVITSentReceivedView::paint (juce::Graphics& g)
{
    g.setColour (KVAppColours::ChatTabRowSeparatorColour);
    // Row 33 is free for the line: the header covers 0 to 32 and the lists start at 34.
    g.drawHorizontalLine (sentReceivedHeaderHeight, 0.0f, (float) getWidth());
}
