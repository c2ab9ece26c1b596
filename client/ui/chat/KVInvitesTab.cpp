#include "client/ui/chat/KVInvitesTab.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVPlaceholderNote.h"
#include "client/ui/kit/KVTabIcons.h"

KVInvitesTab::KVInvitesTab()
{
    buttonText = "Invites";
    buttonImage = KVTabIcons::invites();
}

KVInvitesTab::~KVInvitesTab() = default;

void KVInvitesTab::linkInvitation (unsigned long long invitationId)
{
    linkedInvitation = invitationId;
    repaint();
}

void KVInvitesTab::paint (juce::Graphics& g)
{
    KVPlaceholderNote::paint (g, getLocalBounds(), KVAppColours::InvitesTabContentBackground, "Invites",
                              "Invitations you sent and received will be listed here.");
}
