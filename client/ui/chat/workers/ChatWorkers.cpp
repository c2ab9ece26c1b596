/*
 * Sends chat messages and marks rooms read on worker threads, so that the server calls do not hold
 * up the message thread. A send settles the room, commits the uploaded files for their ids, posts
 * the message and packs the outcome into a KVChatSendResult. That goes through finish to
 * applyResult, which works on the message thread from copies and sees to the sounds, the asking
 * view and the room's pending text. Changes to the pending text go through publishText, so that
 * the open views follow.
 */
#include "client/ui/chat/workers/ChatWorkers.h"

#include "client/comm/ChatManager.h"
#include "client/comm/KVChatWorkspace.h"
#include "client/comm/KVSoundNotificationSystem.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/Web.h"
#include "platform/KVBroadcastBus.h"

#include <algorithm>

namespace
{
    /** Publishes a room's pending message to every open view, the sender's too: a view
        the service does not hold is named as its source. */
    struct NoView : public KVChatWorkspace
    {
        void eraseTask (ChatFileDownloaderTask*) override {}
        void completePullTask (ProjectPushPullTask*) override {}
        void addTask (ChatFileDownloaderTask*) override {}
        void updateMessage (KVChatWorkspaceMessage*) override {}
        void updateRoom (ChatRoom*) override {}
    };

    void publishText (juce::int64 roomId, const juce::String& text)
    {
        static NoView nobody;
        ChatManager::getInstance()->updateMessage (&nobody, roomId, text);
    }
}

// Takes ownership of the files: the OwnedArray deletes them with the thread, so the caller must
// have given them up.
MessageSendThread::MessageSendThread (juce::Component* sender, bool findOrCreate, const KVConversation& room,
                                      const juce::String& messageText, const juce::String& roomTitle,
                                      const std::vector<KVUser*>& users, std::vector<KVChatAttachmentFile*> files)
    : KVChatWorkerThread ("MessageUpdaterThread"),
      view (sender), findOrCreateRoom (findOrCreate), conversation (room),
      text (messageText), title (roomTitle), recipients (users)
{
    for (auto* file : files)
        attachments.add (file);
}

MessageSendThread::~MessageSendThread() = default;

// Ids 7, 12 and 30 give "7,12,30"; an empty list gives an empty string.
std::string MessageSendThread::joinIds (const std::vector<juce::int64>& ids)
{
    std::string joined;
    for (size_t i = 0; i < ids.size(); ++i)
        joined += (i > 0 ? "," : "") + std::to_string (ids[i]);
    return joined;
}

void MessageSendThread::run()
{
    // Told to exit (its owner stops and joins it), the thread abandons its REST call.
    const WEB::AbortScope stopsWithTheThread;

    auto* chat = ChatManager::getInstance();

    if (findOrCreateRoom)
    {
        // The search includes the current user, while only the recipients are added to a new room:
        // with recipients 4 and 9 and own id 2, it looks for 4, 9 and 2 but adds 4 and 9.
        auto users = recipients;
        if (auto* self = IUserDataManager::getManager()->GetSelf())
            if (std::none_of (users.begin(), users.end(), [self] (KVUser* u) { return u != nullptr && u->GetId() == self->GetId(); }))
                users.push_back (self);

        conversation = chat->findRoomWithUsers (users);
        if (conversation.GetId() == 0)
        {
            conversation = chat->CreateRoom (title.toStdString(), "chat");
            if (conversation.GetId() != 0)
                for (auto* user : recipients)
                    if (user != nullptr)
                        chat->AddParticipant (conversation.GetId(), user->GetId());
        }
    }

    // A file whose upload failed was never stored: it is left out of the message.
    std::vector<juce::int64> ids;
    for (auto* file : attachments)
        if (file->uploaded && ! file->failed)
            if (const auto id = file->uploader.commit (nullptr); id > 0)
                ids.push_back (id);

    KVChatSendResult result;
    result.newConversation = findOrCreateRoom;
    result.text = text;
    result.recipients = recipients;
    // Reflects committed ids, not attached files: if every upload failed, this is false and no
    // ADDED_ATTACHMENTS goes out.
    result.hadAttachments = ! ids.empty();
    // Without a room the && stops before SendMessage, and the failure travels on as a false sent.
    result.sent = conversation.GetId() != 0
               && chat->SendMessage (text.toStdString(), conversation.GetId(), joinIds (ids));

    if (findOrCreateRoom && conversation.GetId() != 0)
        conversation = chat->GetRoomByID (conversation.GetId(), true);
    result.room = conversation;

    finish ([sender = view, result] { applyResult (sender, result); });
}

void MessageSendThread::applyResult (juce::Component::SafePointer<juce::Component> sender, const KVChatSendResult& result)
{
    const auto roomId = result.room.GetId();

    if (result.sent)
    {
        KVSoundNotificationSystem::getInstance()->messageSent();
        if (result.hadAttachments)
            KVBroadcastBus::getInstance().broadcastMessage ("ADDED_ATTACHMENTS");
    }

    // Comes before the test for id 0, so the asking view also hears that no room could be made.
    if (result.newConversation)
    {
        if (auto* v = dynamic_cast<KVChatWorkerClient*> (sender.getComponent()))
            v->newRoomArrived (result);
    }

    if (roomId == 0)
    {
        // A true sent can get here if the reload in run came back with id 0; the message did go
        // out, so there is no alert.
        if (! result.sent)
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Message not sent",
                                                 "The conversation could not be created. Your message is back in the editor.");
        return;
    }

    // The null view makes this a lookup: the comparisons below rely on the pending text being left
    // as it was.
    auto* pending = ChatManager::getInstance()->updateMessage (nullptr, roomId, {});
    if (pending == nullptr)
        return;

    if (result.sent)
    {
        // The text stayed in the pending message until now; typing since then is kept.
        if (pending->text == result.text)
            publishText (roomId, {});
        return;
    }

    // A failed "Hello" with "More" typed since gives "Hello", a line break and "More"; an
    // unchanged pending text is not doubled.
    auto text = result.text;
    if (pending->text.isNotEmpty() && pending->text != result.text)
        text << "\n" << pending->text;
    publishText (roomId, text);
    KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Message not sent",
                                         "Your message could not be sent. It is back in the editor.");
}

//==============================================================================
ChatMarkReadThread::ChatMarkReadThread (juce::int64 room)
    : KVChatWorkerThread ("ChatMarkReadThread"), roomId (room)
{
}

void ChatMarkReadThread::run()
{
    // Told to exit (its owner stops and joins it), the thread abandons its REST call.
    const WEB::AbortScope stopsWithTheThread;

    auto* chat = ChatManager::getInstance();
    // Asked before the room is marked, since marking it read could lower the count that decides on
    // the sound.
    const auto unread = chat->reqUnreadMessCount();
    chat->markRoomsAsReaded ({ roomId });

    // One sound for the newly read messages, not one per message.
    finish ([unread]
    {
        if (unread > 0)
            KVSoundNotificationSystem::getInstance()->messageReceived();
    });
}
