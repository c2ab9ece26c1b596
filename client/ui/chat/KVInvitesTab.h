#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/model/records/KVConversation.h"
#include "client/ui/kit/skins/KVTabsLookAndFeel.h"

#include <memory>

class KVChatTabWorkspaceView;
class KVITSentReceivedView;

/**
    The tab of sent and received project invitations ("Invites"): the two lists with their
    header and poller, and a conversation view of its own (hidden until used).
*/
class KVInvitesTab : public KVLaunchWindowTabContentComponent,
                     public juce::Button::Listener
{
public:
    static constexpr int HEADER_HEIGHT = 33;

    KVInvitesTab();
    ~KVInvitesTab() override;

    /** Shows the invitation lists and selects the invitation. */
    void linkInvitation (unsigned long long invitationId);
    void hideInviteView();
    void showInviteView (const KVConversation& room);

    KVITSentReceivedView& getListView() { return *listView; }
    KVChatTabWorkspaceView& getConversationView() { return *conversationView; }

    int getProgressBarY() override;
    void buttonClicked (juce::Button*) override {}
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    KVTabsLookAndFeel lookAndFeel;
    std::unique_ptr<KVITSentReceivedView> listView;
    std::unique_ptr<KVChatTabWorkspaceView> conversationView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVInvitesTab)
};
