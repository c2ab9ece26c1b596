#pragma once

#include "client/comm/KVChatWorkspace.h"
#include "client/model/records/KVConversation.h"
#include "client/ui/chat/messages/KVChatRowHost.h"
#include "client/ui/chat/workers/ChatWorkers.h"
#include "client/ui/kit/LoadingAnimating.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ChatTreeViewItem;
class KVChatTabWorkspaceFileView;
class KVCTWorkspaceViewComposeBar;
class KVCTWorkspaceViewHeaderBar;
class KVCTWorkspaceViewInputBar;
class KVCTWVCBUserComponent;
class KVUser;

/**
    One chat room on screen: the header bar with the title and its buttons, the messages as a
    tree of rows, the compose bar of a new conversation, the input bar with the editor and the
    attachment chips, a loading indicator, and on demand the room's attachments and a nested
    view for a private chat. The same view lives in the browse and invitations tabs, nested in
    another view and alone in the chat window; `type` (of KVChatWorkspace) says where.

    The chat service pushes into it the room's new messages, the pending message typed in
    another view of the room and the attachment downloads. Its slow work runs on workers,
    which report back on the message thread; a worker that outlives the view reports to
    nobody.
*/
class KVChatTabWorkspaceView : public juce::Component,
                               public KVChatWorkspace,
                               public juce::Button::Listener,
                               public juce::FileDragAndDropTarget,
                               public KVChatRowHost,
                               public KVChatWorkerClient,
                               private juce::ComponentListener
{
public:
    KVChatTabWorkspaceView();
    ~KVChatTabWorkspaceView() override;

    void execute();
    void toDoAttachToConversation (const KVConversation& conversation, bool clearText);
    void toDoNewMessage (const std::vector<KVUser*>& users);
    void openResipientChat (KVUser* user);
    void clear (bool clearText);
    void prepareToBack();

    void setType (const juce::String& newType) { displayType = newType; }
    void setPopupDialog (juce::Component* popup) { popupDialog = popup; }
    KVCTWorkspaceViewHeaderBar* getHeaderBar() const { return headerBar.get(); }
    KVCTWorkspaceViewInputBar* getInputBar() const { return inputBar.get(); }
    KVCTWorkspaceViewComposeBar* getComposeBar() const { return composeBar.get(); }
    KVChatTabWorkspaceFileView* getFileView() const { return fileView.get(); }
    KVChatTabWorkspaceView* getRecipientView() const { return recipientView.get(); }
    juce::TreeView* getMessageTree() const { return messageTree.get(); }
    ChatTreeViewItem* getRootItem() const { return rootItem.get(); }
    juce::Component* getLoadingContainer() const { return loadingContainer.get(); }
    void setHeaderLabel (const juce::String& text);
    std::vector<KVUser*>& getDialogUsers() { return dialogUsers; }
    juce::OwnedArray<KVCTWVCBUserComponent>& getDialogUserComponents() { return dialogUserComponents; }
    bool isReadyToSend() const { return readyToSend; }
    int getProgressBarY();

    void deleteRecipientsFromComponent (KVCTWVCBUserComponent* chip);
    ChatTreeViewItem* createMessage (const KVMessage& message, KVConversation* room, bool dateHeader);

    static bool equalDates (const KVMessage& a, const KVMessage& b);
    static juce::int64 getPartisipantID (const KVConversation& room, juce::int64 userId);

    // KVChatRowHost
    juce::Component& getRowHostComponent() override { return *this; }
    const juce::String& getRowDisplayType() const override { return displayType; }

    // KVChatWorkerClient
    void newRoomArrived (const KVChatSendResult& result) override;
    void attachmentCancelled (void* task, KVChatWorkspaceMessage* pending) override;
    juce::int64 getRoomId() const override { return room.GetId(); }

    /** What the back button does in a view of the invitations tab (set by the tab). */
    std::function<void()> onInvitesBack;

    // KVChatWorkspace
    void hideLoadingIndicator() override;
    void eraseTask (ChatFileDownloaderTask*) override;
    void completePullTask (ProjectPushPullTask*) override;
    void addTask (ChatFileDownloaderTask*) override;
    void updateMessage (KVChatWorkspaceMessage*) override;
    void updateRoom (ChatRoom*) override;

    void buttonClicked (juce::Button*) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** How a conversation shows in the view: "chat" after clear, else the room's type. */
    juce::String displayType { "chat" };

    /** The file chooser of the attach button (tests answer in its place); an invalid file
        when cancelled. */
    static std::function<juce::File()> chooseAttachment;

private:
    void createChildren();
    void showLastRowIfKept();
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override;
    void updateHeaderBarButtonsStatus (bool withInputBar);
    void applyProjectImage (juce::int64 projectId);
    void attachFiles (const juce::StringArray& files);
    void sendPressed();
    void addRecipients();
    void goBack();
    juce::Component* launchTab() const;

    std::unique_ptr<KVCTWorkspaceViewHeaderBar> headerBar;
    std::unique_ptr<KVCTWorkspaceViewInputBar> inputBar;
    std::unique_ptr<KVCTWorkspaceViewComposeBar> composeBar;
    std::unique_ptr<juce::TreeView> messageTree;
    std::unique_ptr<ChatTreeViewItem> rootItem;
    std::unique_ptr<juce::Component> loadingContainer;
    juce::ReferenceCountedObjectPtr<LoadingAnimating> loadingAnimation;
    std::unique_ptr<KVChatTabWorkspaceFileView> fileView;
    std::unique_ptr<KVChatTabWorkspaceView> recipientView;
    juce::Component::SafePointer<juce::Component> popupDialog;
    std::vector<KVUser*> dialogUsers;
    juce::OwnedArray<KVCTWVCBUserComponent> dialogUserComponents;
    bool readyToSend = false;
    bool scrolledToTop = true;
    bool keepLastRowInSight = false;
    std::unique_ptr<juce::Timer> softwareWaiter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVChatTabWorkspaceView)
};
