/*
 * Holds two views over the same area, the invitation lists and a conversation, and swaps between
 * them. Opening a room in the lists arrives through the openRoom callback, which hides the lists
 * and attaches the room to the conversation; the conversation's back callback brings the lists
 * back. The progress bar takes its height from the visible view, so both of these swaps end by
 * placing it again.
 */
#include "client/ui/chat/KVInvitesTab.h"

#include "client/ui/chat/invites/KVITSentReceivedView.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewHeaderBar.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVTabIcons.h"

KVInvitesTab::KVInvitesTab()
{
    setLookAndFeel (&lookAndFeel);
    buttonText = "Invites";
    buttonImage = KVTabIcons::invites();

    listView = std::make_unique<KVITSentReceivedView>();
    listView->setOwnerTab (this);
    listView->openRoom = [this] (const KVConversation& room) { showInviteView (room); };
    addAndMakeVisible (listView.get());

    conversationView = std::make_unique<KVChatTabWorkspaceView>();
    addChildComponent (conversationView.get());
    conversationView->setType ("invite");
    conversationView->type = "invite";
    conversationView->onInvitesBack = [this] { hideInviteView(); };
}

KVInvitesTab::~KVInvitesTab()
{
    // The views go first, while the tab that their callbacks capture is still whole and before the
    // look-and-feel is taken off.
    listView.reset();
    conversationView.reset();
    setLookAndFeel (nullptr);
}

void KVInvitesTab::linkInvitation (unsigned long long invitationId)
{
    conversationView->setVisible (false);
    listView->setVisible (true);
    listView->linkInvitation (invitationId);
}

void KVInvitesTab::hideInviteView()
{
    conversationView->setVisible (false);
    listView->setVisible (true);
    SetProgressBarBounds();
}

void KVInvitesTab::showInviteView (const KVConversation& room)
{
    listView->setVisible (false);
    conversationView->execute();
    conversationView->setHeaderLabel ("New Invite");
    if (auto* header = conversationView->getHeaderBar())
        for (auto* name : { "playButton", "fileButton", "tarvoButton" })
            header->enableButton (name, false);
    conversationView->toDoAttachToConversation (room, true);
    SetProgressBarBounds();
}

// isVisible() reads each view's own flag, so the answer does not depend on the tab itself being
// shown. The conversation is asked first, and 0 is the answer when both are hidden.
int KVInvitesTab::getProgressBarY()
{
    if (conversationView->isVisible())
        return conversationView->getProgressBarY();
    if (listView->isVisible())
        return listView->getProgressBarY();
    return 0;
}

void KVInvitesTab::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::InvitesTabContentBackground);
}

void KVInvitesTab::resized()
{
    listView->setBounds (getLocalBounds());
    conversationView->setBounds (getLocalBounds());
}

void KVInvitesTab::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}
