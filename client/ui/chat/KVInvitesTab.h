#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"

/** The tab of sent and received project invitations ("Invites"). */
class KVInvitesTab : public KVLaunchWindowTabContentComponent
{
public:
    KVInvitesTab();
    ~KVInvitesTab() override;

    /** Shows the invitation lists and selects the invitation. */
    void linkInvitation (unsigned long long invitationId);
    unsigned long long getLinkedInvitation() const { return linkedInvitation; }

    void paint (juce::Graphics&) override;

private:
    unsigned long long linkedInvitation = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVInvitesTab)
};
