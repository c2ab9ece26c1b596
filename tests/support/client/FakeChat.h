#pragma once

// The chat paths of the fake service, kept as a small store of rooms and messages:
//     GET  /api/rooms                       every room, each with its last message
//     POST /api/rooms                       title=..&type=..  ->  {"room_id": n}
//     GET  /api/rooms/{id}                  one room with its participants and messages (404 when unknown)
//     GET  /api/rooms/{id}/participants     the participants
//     POST /api/rooms/{id}/participants     user=..  ->  {"success": true}
//     GET  /api/rooms/{id}/messages         ?date=&limit= : the newest `limit` messages before the
//                                           date ("3000-..." for none), oldest first;
//                                           ?after=yes&date= : the messages after the date
//     POST /api/rooms/{id}/messages         message=..&attachments=..  ->  the new message
//     GET  /api/rooms/{id}/attachments      the attachments of the room's messages
//     GET  /api/messages/unread             {"count": n}
//     PUT  /api/messages/markread           rooms[0]=..  ->  {"success": true}
// With serveUploads():
//     POST /api/files                       file_name=.. -> {"url": storage "chat/<name>", "src": "chat-<name>"}
//     PUT  /api/files                       src=chat-<name> -> {"id": the digits of the name}
// A message's time is its number of seconds since 1970 as text; ids and times grow together.

#include "support/client/FakeService.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FakeChat
{
public:
    explicit FakeChat (FakeService& service);

    FakeService& service;

    /** A room with participants given as user ids (participant ids are 100 + the user id). */
    void addRoom (long long id, const std::string& title, const std::string& type, const std::vector<long long>& userIds);
    /** The project a room of type "project" belongs to (its "project_id"). */
    void setRoomProject (long long roomId, long long projectId);
    /** Appends a message to a room, written by the user (participant 100 + the user id);
        returns its id. */
    long long addMessage (long long roomId, const std::string& text, const std::string& attachmentsJson = "[]",
                          long long fromUser = 1);
    /** Appends n messages "m1".."mn". */
    void addMessages (long long roomId, int n);
    void setUnread (int count);
    /** The reply of the next message posts, instead of the new message (empty: normal). */
    void setSendReply (const std::string& json, int status = 200);

    std::vector<long long> messageIds (long long roomId) const;

    /** Answers the upload-address and file-registration requests of chat attachments. A
        file's id is the number its name holds ("take7.wav" is 7). */
    void serveUploads();

private:
    struct Message { long long id; long long time; std::string text, attachments; long long participant = 101; };
    struct Room { long long id; std::string title, type; std::vector<long long> users; std::vector<Message> messages; long long projectId = 0; };
    struct State
    {
        mutable std::mutex lock;
        std::map<long long, Room> rooms;
        long long nextMessage = 1;
        long long nextRoom = 500;
        int unread = 0;
        std::string sendReply;
        int sendStatus = 200;
    };

    static std::string messageJson (const Message& m);
    static std::string roomJson (const Room& room, bool allMessages);

    std::shared_ptr<State> state = std::make_shared<State>();
};
