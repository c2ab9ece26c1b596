#pragma once

#include "client/projects/IProjectManager.h"
#include "client/ui/chat/invites/KVITListBoxes.h"
#include "client/ui/chat/workers/KVChatWorkers.h"
#include "client/ui/kit/KVViewForEmptyScreenComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KVConversation;
class KVLaunchWindowTabContentComponent;
class KVITSentReceivedView;

/** The header of the invitation lists: "Sent" and "Received" toggles and the compose button. */
class KVITSentReceivedViewHeaderBar : public juce::Component,
                                      public juce::Button::Listener
{
public:
    KVITSentReceivedViewHeaderBar();
    ~KVITSentReceivedViewHeaderBar() override;

    void setButtonsDelegate (juce::Button::Listener* delegate);
    juce::Button* getToggledButton() const;
    void setToggleStateButton (juce::Button* button);
    void setToggleButton (int which);

    juce::TextButton& getSentButton()     { return sentButton; }
    juce::TextButton& getReceivedButton() { return receivedButton; }
    juce::ImageButton& getComposeButton() { return composeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::TextButton sentButton { "Sent" }, receivedButton { "Received" };
    juce::ImageButton composeButton { "newImageButton" };
    juce::Button::Listener* delegate = nullptr;
};

/** The invitation poller: every second, while the user has projects, asks the project
    service for the invitations and tells the view when they changed. It never touches the
    view itself; its report goes through the message thread to the view if it still exists. */
class InvitesUpdateThread : public KVChatWorkerThread
{
public:
    explicit InvitesUpdateThread (KVITSentReceivedView& view);
    void run() override;

    /** The pause between two fetches (1000 ms). */
    static void setInterval (int milliseconds);

private:
    juce::Component::SafePointer<KVITSentReceivedView> view;
    static std::atomic<int> intervalMs;
};

/**
    The sent and received invitation lists under their header. The view keeps a copy of the
    project service's invitation list (shared records, taken under the service's lock) and
    replaces it whenever the list changed; the tab's badge counts the received invitations
    nobody has answered yet.
*/
class KVITSentReceivedView : public juce::Component,
                             public juce::Button::Listener,
                             public juce::ActionListener,
                             public KVViewForEmptyScreenComponent::Listener
{
public:
    KVITSentReceivedView();
    ~KVITSentReceivedView() override;

    void setOwnerTab (KVLaunchWindowTabContentComponent* tab) { ownerTab = tab; }
    int getProgressBarY() const;
    void linkInvitation (unsigned long long id);
    void showNewInvitesView();

    /** The number of received invitations with status 0. */
    static int pendingCount (const std::vector<IProjectManager::InvitePtr>& invitations);
    /** Whether the sent list shows an invitation of this status. */
    static bool shownAsSent (int status) { return status <= 2 || status == 4; }

    KVITSentReceivedViewHeaderBar& getHeaderBar() { return *headerBar; }
    KVITSentListBox& getSentList() { return *sentList; }
    KVITReceivedListBox& getReceivedList() { return *receivedList; }
    KVViewForEmptyScreenComponent& getEmptyView() { return *emptyView; }
    const std::vector<IProjectManager::InvitePtr>& getInvitations() const { return invitations; }

    /** Opens the send dialog (its owner runs it modally); tests answer in its place. */
    static std::function<int()> runSendDialog;

    /** Opens a conversation in the tab that holds this view (set by that tab). */
    std::function<void (const KVConversation&)> openRoom;

    void buttonClicked (juce::Button*) override;
    void actionListenerCallback (const juce::String&) override;
    void emptyScreenButtonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void updateEmptyView();

    KVLaunchWindowTabContentComponent* ownerTab = nullptr;
    std::unique_ptr<KVITSentReceivedViewHeaderBar> headerBar;
    std::unique_ptr<KVITSentListBox> sentList;
    std::unique_ptr<KVITReceivedListBox> receivedList;
    std::unique_ptr<KVViewForEmptyScreenComponent> emptyView;
    std::vector<IProjectManager::InvitePtr> invitations;
    InvitesUpdateThread* updateThread = nullptr;   // the chat workers' reaper owns it
    std::vector<juce::WeakReference<juce::ActionBroadcaster>> broadcasters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVITSentReceivedView)
};
