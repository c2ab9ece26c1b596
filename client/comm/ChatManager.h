#pragma once

#include "client/comm/IChatManager.h"
#include "client/net/KVShutdown.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class ChatAttachment;
class ChatFileDownloaderTask;
class ChatRoom;
class KVChatWorkspace;
class KVChatWorkspaceMessage;
class KVUser;
class ProjectPushPullTask;

/**
    The chat service: the REST calls of rooms, participants, messages, attachments, unread
    counts and read marks; the rooms that open conversation views show, each polled for new
    messages on its own thread while a view shows it; the registry of open views; the pending
    message of each room; the displayed attachments and the attachment downloads.

    The polling threads hand their pages over by number through the in-process bus
    ("UPDATE_MESSAGES_IN_CHAT <room> <page>", "ADD_MESSAGES_IN_CHAT <room> <page>"): the page
    waits in the service under that number until the message thread merges it, and a number
    the service does not hold is ignored. The service owns every thread it starts and joins
    them all before it goes.
*/
class ChatManager : public IChatManager,
                    private juce::DeletedAtShutdown
{
public:
    ChatManager();
    ~ChatManager() override;

    KV_DECLARE_SINGLETON (ChatManager)
    static ChatManager* GetInstance() { return getInstance(); }

    /** At the program's end, before any service goes: every polling thread is joined, every
        attachment download is cancelled and joined, and no polling starts again. Message
        thread. */
    void stopWorkers();

    //==================================================================== REST calls
    std::vector<KVConversation> GetRooms (bool refresh) override;
    KVConversation CreateRoom (const std::string& title, const std::string& type) override;
    KVConversation GetRoomByID (juce::int64 roomId, bool refresh) override;
    std::vector<KVParticipant> GetRoomParticipants (juce::int64 roomId) override;
    bool AddParticipant (juce::int64 roomId, juce::int64 userId) override;
    void RemoveParticipantWithID (juce::int64 roomId, juce::int64 userId) override;
    std::vector<KVMessage> GetMessages (juce::int64 roomId) override;
    void GetMessages (juce::int64 roomId, std::vector<KVMessage>& messages) override;
    void GetPrevMessages (juce::int64 roomId, std::vector<KVMessage>& messages, int limit, KVMessage* before) override;
    KVMessage GetLastMessage (juce::int64 roomId) override;
    bool SendMessage (const std::string& text, juce::int64 roomId, const std::string& attachments) override;
    std::vector<KVAttachment> GetAttachments (juce::int64 roomId) override;
    int reqUnreadMessCount() override;
    void markRoomsAsReaded (const std::vector<juce::int64>& roomIds) override;

    //==================================================================== rooms and views
    /** The held room with this id, or null. Message thread. */
    ChatRoom* findRoom (juce::int64 id);
    int getNumRooms() const;

    void registerWorkspace (KVChatWorkspace* workspace);
    void deregisterWorkspace (KVChatWorkspace* workspace);

    /** The pending message of a room (null for key 0), created empty when missing. With a
        view, its text becomes the given text and every other view is told. */
    KVChatWorkspaceMessage* updateMessage (KVChatWorkspace* from, juce::int64 key, const juce::String& text);

    /** The first view that is not of the kinds "brows", "invite", "wnd" and "LoadProjects". */
    KVChatWorkspace* getGeneralWorkspace() const;

    /** A copy of the first room, held rooms before the cached room list, whose participants
        are exactly these users; an empty record (id 0) when none is. */
    KVConversation findRoomWithUsers (const std::vector<KVUser*>& users);
    /** The first "private" room of exactly this user and the logged-in one, or null. */
    const KVConversation* findRoomAsPrivateWithUser (const KVUser* user);

    /** Starts loading the page before a room's first message, unless the room is not held or
        a page is already being loaded for it. */
    bool needAddingMessages (juce::int64 roomId);

    /** Stops the polling of rooms no view shows and starts it for the rooms the views show. */
    void updateWorkspacesRegardingRooms();

    //==================================================================== attachments
    ChatAttachment* getChatAttachment (const KVAttachment& attachment);
    /** The displayed attachment with this number (ChatAttachment::getDisplayId), or null. */
    ChatAttachment* findChatAttachment (juce::int64 displayId) const;

    void addTask (ChatFileDownloaderTask* task);
    /** Takes the task out of the list, tells every view and destroys it. */
    void eraseTask (ChatFileDownloaderTask* task);
    ChatFileDownloaderTask* findTask (juce::int64 attachmentId) const;
    void completePullTask (ProjectPushPullTask* task);

    //==================================================================== polling threads
    /** Keeps a page of messages until the message thread merges it; the number to send. */
    juce::int64 handOverPage (std::unique_ptr<std::vector<KVMessage>> page);
    /** Called by a polling thread as the last act of its run: the service joins and deletes it. */
    void threadEnded (juce::int64 threadNumber);
    int getNumPollingThreads() const;

    /** The pause of the room polling between two requests (1000 ms). */
    static void setPollInterval (int milliseconds);
    static int getPollInterval();

    void actionListenerCallback (const juce::String& message) override;

private:
    juce::String request (const juce::String& method, const std::string& path, const std::string& body = {});
    void mergePage (juce::int64 roomId, juce::int64 pageNumber, bool updatePage);
    ChatRoom* addRoom (const KVConversation& record);
    void startUpdater (ChatRoom& room);
    juce::int64 adoptThread (std::unique_ptr<juce::Thread> thread);

    juce::OwnedArray<KVChatWorkspaceMessage> pendingMessages;
    juce::Array<KVChatWorkspace*> workspaces;
    juce::OwnedArray<ChatAttachment> attachments;
    juce::Array<ChatFileDownloaderTask*> tasks;

    mutable juce::CriticalSection roomsLock;   // the held rooms and the cached room list
    juce::OwnedArray<ChatRoom> rooms;
    std::vector<KVConversation> cachedRooms;
    juce::String cachedRoomsReply;

    std::mutex repliesLock;
    std::map<juce::int64, juce::String> messagesReplies;

    mutable std::mutex pagesLock;
    std::map<juce::int64, std::unique_ptr<std::vector<KVMessage>>> pages;
    juce::int64 nextPage = 1;

    mutable std::mutex threadsLock;
    std::map<juce::int64, std::unique_ptr<juce::Thread>> threads;
    juce::int64 nextThread = 1;
    std::atomic<bool> workersStopped { false };

    static std::atomic<int> pollIntervalMs;

    JUCE_DECLARE_NON_COPYABLE (ChatManager)
};
