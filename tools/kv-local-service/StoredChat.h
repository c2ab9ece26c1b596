#pragma once

// The conversations of the local service, kept as rooms, participants, messages and the
// uploaded files that messages carry:
//     GET  /api/rooms                       the person's rooms, each with its last message
//     POST /api/rooms                       title=..&type=..  ->  {"room_id": n} (the person takes part)
//     GET  /api/rooms/{id}                  one room with its participants and messages (404 when unknown)
//     GET  /api/rooms/{id}/participants     the participants; POST user=.. adds one
//     GET  /api/rooms/{id}/messages         ?date=&limit= : the newest `limit` messages before the
//                                           date ("3000-..." for none), oldest first;
//                                           ?after=yes&date= : the messages after the date
//     POST /api/rooms/{id}/messages         message=..&attachments=ids  ->  the new message
//     GET  /api/rooms/{id}/attachments      the attachments of the room's messages
//     GET  /api/messages/unread             {"count": n};  PUT /api/messages/markread
//     POST /api/files                       file_name=.. -> {"url", "src"}: where the bytes go
//     PUT  /api/files                       src=.. -> {"id"}: the upload, ready to attach
// A message's time is its number of seconds since 1970 as text; in a room, later messages
// have later times. A participant's id is 100 + the user's id.

#include "LocalStore.h"
#include "StoredFiles.h"

class StoredChat
{
public:
    StoredChat (FakeService& service, LocalStore& store, StoredFiles& files);

    static void createTables (LocalStore& store);

    static juce::int64 addRoom (LocalStore& store, juce::int64 id, const juce::String& title, const juce::String& type,
                         const std::vector<juce::int64>& users, juce::int64 project = 0);
    /** A message of the user at the time; attachments are upload ids, comma separated. */
    static juce::int64 addMessage (LocalStore& store, juce::int64 room, juce::int64 user, const juce::String& text,
                                   juce::int64 time, const juce::String& attachments = {});
    /** A file that messages can carry, stored under "uploads/<id>". */
    static juce::int64 addUpload (LocalStore& store, juce::int64 id, const juce::String& fileName, const juce::String& niceName,
                                  const juce::String& mimeType, juce::int64 uploader, juce::int64 time);

private:
    LocalStore& store;
    StoredFiles& files;

    juce::var messageJson (const LocalStore::Row& message);
    juce::var attachmentsOf (const juce::String& ids);
    juce::var roomJson (const LocalStore::Row& room, bool allMessages);
    juce::Array<juce::var> participantsOf (juce::int64 room);
};
