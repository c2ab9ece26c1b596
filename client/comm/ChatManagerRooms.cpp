// The chat service's rooms, views, pending messages, attachments and polling threads.

#include "client/comm/ChatAttachment.h"
#include "client/comm/ChatFileDownloaderTask.h"
#include "client/comm/ChatManager.h"
#include "client/comm/ChatPollingThreads.h"
#include "client/comm/ChatRoom.h"
#include "client/comm/KVChatWorkspace.h"
#include "client/comm/KVChatWorkspaceMessage.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "platform/KVBroadcastBus.h"

#include <algorithm>

namespace
{
    const juce::String threadEndWord ("CHAT_THREAD_END");

    // Order does not matter, but both lists are taken to name each user once. The size test is
    // needed because the search goes one way only: without it, a room whose sole participant is 3
    // would match the users 3 and 7.
    bool hasExactlyTheseUsers (const KVConversation& room, const std::vector<juce::int64>& userIds)
    {
        const auto participants = room.GetParticipants();
        if (participants.size() != userIds.size())
            return false;

        return std::all_of (participants.begin(), participants.end(), [&] (const KVParticipant& p)
        {
            return std::find (userIds.begin(), userIds.end(), p.GetUserId()) != userIds.end();
        });
    }
}

ChatRoom* ChatManager::findRoom (juce::int64 id)
{
    // The lock covers the search only. The pointer stays valid after it because the array holds
    // pointers to the rooms, so adding a room moves none of them.
    const juce::ScopedLock guard (roomsLock);
    for (auto* room : rooms)
        if (room->getId() == id)
            return room;
    return nullptr;
}

int ChatManager::getNumRooms() const
{
    const juce::ScopedLock guard (roomsLock);
    return rooms.size();
}

// Does not look for a room with the same id; the caller has to ask findRoom() first, or the id
// would be held twice.
ChatRoom* ChatManager::addRoom (const KVConversation& record)
{
    const juce::ScopedLock guard (roomsLock);
    return rooms.add (new ChatRoom (record));
}

void ChatManager::registerWorkspace (KVChatWorkspace* workspace)
{
    if (workspace == nullptr)
        return;
    // A view registered again moves to the end instead of being listed twice, so it is told once
    // of each change. The order counts, since getGeneralWorkspace() takes the first match.
    workspaces.removeFirstMatchingValue (workspace);
    workspaces.add (workspace);
}

void ChatManager::deregisterWorkspace (KVChatWorkspace* workspace)
{
    workspaces.removeFirstMatchingValue (workspace);
}

KVChatWorkspaceMessage* ChatManager::updateMessage (KVChatWorkspace* from, juce::int64 key, const juce::String& text)
{
    if (key == 0)
        return nullptr;

    KVChatWorkspaceMessage* pending = nullptr;
    for (auto* m : pendingMessages)
        if (m->key == key)
            pending = m;

    // Made only when the search found none, which keeps one pending message per key. The array
    // owns it; callers get a plain pointer.
    if (pending == nullptr)
        pending = pendingMessages.add (new KVChatWorkspaceMessage (key));

    // Without a view the call is a mere lookup: the given text is ignored and the stored one
    // stays.
    if (from != nullptr)
    {
        pending->text = text;
        for (auto* view : juce::Array<KVChatWorkspace*> (workspaces))
            if (view != from)
                view->updateMessage (pending);
    }

    return pending;
}

KVChatWorkspace* ChatManager::getGeneralWorkspace() const
{
    for (auto* view : workspaces)
        if (! juce::StringArray { "brows", "invite", "wnd", "LoadProjects" }.contains (view->type))
            return view;
    return nullptr;
}

KVConversation ChatManager::findRoomWithUsers (const std::vector<KVUser*>& users)
{
    std::vector<juce::int64> ids;
    // Null entries are passed over, so the list 3, null, 7 looks for a room of 3 and 7.
    for (auto* user : users)
        if (user != nullptr)
            ids.push_back (user->GetId());

    // Held across both searches; the returned copy is made before the lock is released.
    const juce::ScopedLock guard (roomsLock);
    for (auto* room : rooms)
        if (hasExactlyTheseUsers (room->getInfo(), ids))
            return room->getInfo();

    for (const auto& room : cachedRooms)
        if (hasExactlyTheseUsers (room, ids))
            return room;

    return {};
}

const KVConversation* ChatManager::findRoomAsPrivateWithUser (const KVUser* user)
{
    auto* self = IUserDataManager::getManager()->GetSelf();
    if (user == nullptr || self == nullptr)
        return nullptr;

    // The logged-in user counts as a participant: when user 3 asks for user 7, the room must list
    // both 3 and 7.
    const std::vector<juce::int64> pair { user->GetId(), self->GetId() };
    const auto matches = [&] (const KVConversation& room)
    {
        return room.getType() == "private" && hasExactlyTheseUsers (room, pair);
    };

    const juce::ScopedLock guard (roomsLock);
    for (auto* room : rooms)
        if (matches (room->getInfo()))
            return &room->getInfo();

    for (const auto& room : cachedRooms)
        if (matches (room))
            return &room;

    return nullptr;
}

//==============================================================================
bool ChatManager::needAddingMessages (juce::int64 roomId)
{
    auto* room = findRoom (roomId);
    // The exchange tests and sets the note in one step, so a second request during a load returns
    // false. MessageAddingThread::run() clears the note once its page is handed over.
    if (room == nullptr || room->adding.exchange (true))
        return false;

    adoptThread (std::make_unique<MessageAddingThread> (*this, *room));
    return true;
}

// Works in two passes: the first lets go of updaters whose room is no longer shown, the second
// finds or adds the room of each view and starts an updater where none is set.
void ChatManager::updateWorkspacesRegardingRooms()
{
    const auto shown = [this] (juce::int64 id)
    {
        return std::any_of (workspaces.begin(), workspaces.end(), [id] (KVChatWorkspace* v) { return v->room.GetId() == id; });
    };

    {
        const juce::ScopedLock guard (roomsLock);
        for (auto* room : rooms)
        {
            if (room->updater != nullptr && ! shown (room->getId()))
            {
                // Asked only: it ends after its current request or pause and then reports.
                room->updater->signalThreadShouldExit();
                // Ends the pause between two requests at once; otherwise the thread would notice
                // the signal only when the poll interval had passed.
                room->updater->notify();
                // Only the room's reference goes; the thread stays in the thread map until it
                // reports its end. A room shown again before that gets a new updater, and merging
                // by message id copes with pages from both.
                room->updater = nullptr;
            }
        }
    }

    for (auto* view : juce::Array<KVChatWorkspace*> (workspaces))
    {
        const auto id = view->room.GetId();
        if (id == 0)
            continue;

        auto* room = findRoom (id);
        if (room == nullptr)
            room = addRoom (view->room);

        // Two views on the same room share one updater: the second view finds the pointer set for
        // the first.
        if (room->updater == nullptr)
            startUpdater (*room);
    }
}

void ChatManager::startUpdater (ChatRoom& room)
{
    // Tested before the pointer is stored: adoptThread() destroys a thread it does not start, and
    // the room would be left pointing to it.
    if (workersStopped)
        return;

    auto updater = std::make_unique<MessageUpdaterThread> (*this, room);
    room.updater = updater.get();
    adoptThread (std::move (updater));
}

juce::int64 ChatManager::adoptThread (std::unique_ptr<juce::Thread> thread)
{
    // Once the workers are stopped, nothing starts again: the thread goes unstarted.
    if (workersStopped)
        return 0;

    auto* started = thread.get();
    juce::int64 number = 0;
    {
        std::lock_guard<std::mutex> guard (threadsLock);
        number = nextThread++;
        // The number has to be set before the thread starts, because run() reports its end with
        // it.
        if (auto* polling = dynamic_cast<ChatPollingThread*> (started))
            polling->number = number;
        threads[number] = std::move (thread);
    }

    // A thread that ends at once reports through the bus, so it is still held here.
    started->startThread();
    return number;
}

// Runs on the ending thread, which cannot join itself. It only posts its number, and
// actionListenerCallback() does the join.
void ChatManager::threadEnded (juce::int64 threadNumber)
{
    KVBroadcastBus::getInstance().broadcastMessage (threadEndWord + " " + juce::String (threadNumber));
}

// A thread counts until its end report is handled, so one whose run() is already over may be
// included. Threads loading older messages count too.
int ChatManager::getNumPollingThreads() const
{
    std::lock_guard<std::mutex> guard (threadsLock);
    return (int) threads.size();
}

juce::int64 ChatManager::handOverPage (std::unique_ptr<std::vector<KVMessage>> page)
{
    // Several polling threads may hand over at once, so number and page are stored under one lock.
    // The page must be here before its number is announced, since mergePage() ignores unknown
    // numbers.
    std::lock_guard<std::mutex> guard (pagesLock);
    const auto number = nextPage++;
    pages[number] = std::move (page);
    return number;
}

void ChatManager::actionListenerCallback (const juce::String& message)
{
    juce::StringArray words;
    words.addTokens (message, " ", {});
    words.removeEmptyStrings();

    // "CHAT_THREAD_END 3" has two words and ends thread 3; "UPDATE_MESSAGES_IN_CHAT 12 7" has
    // three and merges page 7 into room 12. Text that is not a number reads as 0, which matches no
    // entry because both counters start at 1.
    if (words.size() == 2 && words[0] == threadEndWord)
    {
        std::unique_ptr<juce::Thread> ended;
        {
            std::lock_guard<std::mutex> guard (threadsLock);
            if (auto found = threads.find (words[1].getLargeIntValue()); found != threads.end())
            {
                ended = std::move (found->second);
                threads.erase (found);
            }
        }
        // Joined after the lock is released, so other threads can be added or counted meanwhile. A
        // repeated report finds no entry and does nothing.
        if (ended != nullptr)
            ended->waitForThreadToExit (-1);   // it reported as its last act
        return;
    }

    if (words.size() < 3)
        return;

    const bool update = words[0] == "UPDATE_MESSAGES_IN_CHAT";
    if (update || words[0] == "ADD_MESSAGES_IN_CHAT")
        mergePage (words[1].getLargeIntValue(), words[2].getLargeIntValue(), update);
}

void ChatManager::mergePage (juce::int64 roomId, juce::int64 pageNumber, bool updatePage)
{
    std::unique_ptr<std::vector<KVMessage>> page;
    {
        std::lock_guard<std::mutex> guard (pagesLock);
        if (auto found = pages.find (pageNumber); found != pages.end())
        {
            page = std::move (found->second);
            pages.erase (found);
        }
    }

    if (page == nullptr)
        return;   // a number this service never handed out, or one merged already

    // The page has left the map by now, so one for a room that is not held is dropped instead of
    // waiting on.
    auto* room = findRoom (roomId);
    if (room == nullptr)
        return;

    {
        const juce::ScopedLock guard (roomsLock);
        ChatRoom::mergePage (room->getMessages(), *page, updatePage);
    }

    for (auto* view : juce::Array<KVChatWorkspace*> (workspaces))
    {
        // The loop runs over a copy because a view's update may change the list; the second test
        // passes over a view that has deregistered since the copy was made.
        if (view->room.GetId() != roomId || ! workspaces.contains (view))
            continue;
        view->updateRoom (room);
        view->hideLoadingIndicator();
    }
}

//==============================================================================
ChatAttachment* ChatManager::getChatAttachment (const KVAttachment& attachment)
{
    // A local file gets a new display object on each call. Others are matched by id, and by
    // revision id only when the given attachment has no id.
    if (! attachment.isLocalFile())
    {
        for (auto* shown : attachments)
        {
            const auto& held = shown->getAttachment();
            if (attachment.getId() != 0 && held.getId() == attachment.getId())
                return shown;
            if (attachment.getId() == 0 && attachment.getRevisionId() != 0 && held.getRevisionId() == attachment.getRevisionId())
                return shown;
        }
    }

    auto* made = attachments.add (new ChatAttachment (attachment));
    made->chooseImages();
    return made;
}

ChatAttachment* ChatManager::findChatAttachment (juce::int64 displayId) const
{
    for (auto* shown : attachments)
        if (shown->getDisplayId() == displayId)
            return shown;
    return nullptr;
}

// Adding a task twice has no effect, so the views hear of it once. The task must come from new, as
// eraseTask() deletes it.
void ChatManager::addTask (ChatFileDownloaderTask* task)
{
    if (task == nullptr || tasks.contains (task))
        return;
    tasks.add (task);
    for (auto* view : juce::Array<KVChatWorkspace*> (workspaces))
        view->addTask (task);
}

void ChatManager::eraseTask (ChatFileDownloaderTask* task)
{
    tasks.removeFirstMatchingValue (task);
    // The views are told while the task still exists, so they can let go of it. After the call the
    // caller's pointer is dead.
    for (auto* view : juce::Array<KVChatWorkspace*> (workspaces))
        view->eraseTask (task);
    delete task;
}

ChatFileDownloaderTask* ChatManager::findTask (juce::int64 attachmentId) const
{
    for (auto* task : tasks)
        if (task->getAttachment().getId() == attachmentId)
            return task;
    return nullptr;
}

// Only passes the task on to the views; the service neither stores nor deletes it here.
void ChatManager::completePullTask (ProjectPushPullTask* task)
{
    for (auto* view : juce::Array<KVChatWorkspace*> (workspaces))
        view->completePullTask (task);
}
