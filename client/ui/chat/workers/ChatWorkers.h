#pragma once

#include "client/comm/KVChatWorkspaceMessage.h"
#include "client/model/records/KVConversation.h"
#include "client/ui/chat/workers/KVChatWorkers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class KVUser;

/** What a send worker reports to the message thread. */
struct KVChatSendResult
{
    bool newConversation = false;
    /** The room the message went to (the found or created one for a new conversation); id 0
        when none could be created. */
    KVConversation room;
    juce::String text;
    std::vector<KVUser*> recipients;
    bool sent = false;
    bool hadAttachments = false;
};

/** What the chat workers report to the view that started them (checked on the message
    thread; a view that is gone hears nothing). */
class KVChatWorkerClient
{
public:
    virtual ~KVChatWorkerClient() = default;
    /** The room a send worker found or created for the view's new conversation (id 0: none). */
    virtual void newRoomArrived (const KVChatSendResult& result) = 0;
    /** An upload was cancelled: its chip goes, and the pending message lost the file. */
    virtual void attachmentCancelled (void* task, KVChatWorkspaceMessage* pending) = 0;
    virtual juce::int64 getRoomId() const = 0;
};

/**
    Sends one message: for the first message of a new conversation it first reuses the room
    of exactly these users or creates a "chat" room titled after the recipients and adds
    them; then it registers the uploaded attachment files (a failed upload is left out) and
    posts the message. The outcome goes to the message thread: the send sound, the pending
    text of the room emptied (sent) or handed back to the editors with an alert (not sent),
    and the room of a new conversation to the view that asked, when that view still exists.
*/
class MessageSendThread : public KVChatWorkerThread
{
public:
    MessageSendThread (juce::Component* view, bool findOrCreateRoom, const KVConversation& conversation,
                       const juce::String& text, const juce::String& title, const std::vector<KVUser*>& recipients,
                       std::vector<KVChatAttachmentFile*> attachments);
    ~MessageSendThread() override;

    void run() override;

    /** The attachment ids as the server takes them: decimal, joined with "," in order. */
    static std::string joinIds (const std::vector<juce::int64>& ids);

    /** Carries out a send's outcome on the message thread. */
    static void applyResult (juce::Component::SafePointer<juce::Component> view, const KVChatSendResult& result);

private:
    juce::Component::SafePointer<juce::Component> view;
    bool findOrCreateRoom;
    KVConversation conversation;
    juce::String text, title;
    std::vector<KVUser*> recipients;                 // the user-data manager's records
    juce::OwnedArray<KVChatAttachmentFile> attachments;   // taken from the pending message
};

/** Marks one room read on the server; the receive sound plays once when the user had
    unread messages. */
class ChatMarkReadThread : public KVChatWorkerThread
{
public:
    explicit ChatMarkReadThread (juce::int64 roomId);
    void run() override;

private:
    juce::int64 roomId;
};
