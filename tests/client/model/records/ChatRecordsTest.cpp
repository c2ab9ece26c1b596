/*
 * Feeds JSON as a chat service might send it to the conversation, message and attachment records
 * and checks what their getters make of it. Much of the weight lies on irregular input: missing
 * keys, nulls, numbers given as text and values of the wrong shape. Two kinds of emptiness are
 * kept apart throughout: a record parsed from JSON without a key, and a record built with no JSON
 * at all. The last test builds attachments from a local path instead, which needs a logged-in
 * session.
 */
#include "client/model/records/KVAttachment.h"
#include "client/model/records/KVConversation.h"
#include "client/model/records/KVMessage.h"
#include "client/model/records/KVParticipant.h"
#include "client/net/KVFileUploader.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ChatRecordsTestFile
{

namespace
{
    // Text that is not valid JSON gives a void var instead of an error, so a typo in a case shows
    // up only as default values.
    juce::var parse (const char* json)
    {
        return juce::JSON::parse (juce::String::fromUTF8 (json));
    }

    // Keeps the order of the messages, so a comparison also checks their sequence.
    std::vector<juce::int64> idsOf (const std::vector<KVMessage>& messages)
    {
        std::vector<juce::int64> ids;
        for (const auto& m : messages)
            ids.push_back (m.GetId());
        return ids;
    }
}

TEST (ChatRooms, TheLastMessageOrTheMessagesListMakeTheRoomsMessages)
{
    struct Case
    {
        const char* name;
        const char* json;
        std::vector<juce::int64> messageIds;
        std::string firstText;
    };

    // The text of the last message decides. If it is not empty, that message alone is the result;
    // if it is empty or null, the list is used in its own order, 3, 1, 2 and unsorted. A last
    // message that is absent or no object does not lead to the list: it gives one message with id
    // 0 and a blank text.
    const Case cases[] = {
        { "a last message with text wins over the list",
          R"({"last_message":{"id":9,"message":"Hello"},"messages":[{"id":1},{"id":2}]})", { 9 }, "Hello" },
        { "a last message with empty text gives the list, in order",
          R"({"last_message":{"id":9,"message":""},"messages":[{"id":3,"message":"a"},{"id":1},{"id":2}]})", { 3, 1, 2 }, "a" },
        { "a last message whose text is null gives the list",
          R"({"last_message":{"id":9,"message":null},"messages":[{"id":4}]})", { 4 }, " " },
        { "no last message: one message of missing keys",
          R"({"messages":[{"id":1},{"id":2}]})", { 0 }, " " },
        { "a last message that is no object: one message of missing keys",
          R"({"last_message":[1,2],"messages":[{"id":1}]})", { 0 }, " " },
        { "empty text and no list: no message",
          R"({"last_message":{"message":""}})", {}, "" },
        { "empty text and a list of the wrong shape: no message",
          R"({"last_message":{"message":""},"messages":"many"})", {}, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const KVConversation room (parse (c.json));
        const auto messages = room.GetMessages();
        EXPECT_EQ (idsOf (messages), c.messageIds);
        // Two cases expect no message at all, and front() on an empty vector is undefined.
        if (! messages.empty())
            EXPECT_EQ (messages.front().GetText(), c.firstText);
    }
}

TEST (ChatRooms, FieldsParticipantsAndDefaults)
{
    // The id is larger than 32 bits can hold, the status is a number written as text, and the
    // second participant has a text id and a null user, which must read as 6 and 0.
    const KVConversation room (parse (R"({"id":12345678901,"title":"Mix notes","status":"2","project_id":77,"type":"private",
        "participants":[{"id":5,"user_id":42,"role":1,"active":true},{"id":"6","user_id":null}],
        "last_message":{"id":1,"message":"hi"}})"));

    EXPECT_EQ (room.GetId(), 12345678901LL);
    EXPECT_EQ (room.GetTitle(), "Mix notes");
    EXPECT_EQ (room.GetStatus(), 2);
    EXPECT_EQ (room.GetProjectId(), 77);
    EXPECT_EQ (room.getType(), "private");

    const auto people = room.GetParticipants();
    ASSERT_EQ (people.size(), 2u);
    EXPECT_EQ (people[0].GetId(), 5);
    EXPECT_EQ (people[0].GetUserId(), 42);
    EXPECT_EQ (people[0].GetRole(), 1);
    // The JSON true is read as the number 1.
    EXPECT_EQ (people[0].GetActive(), 1);
    EXPECT_EQ (people[1].GetId(), 6);
    EXPECT_EQ (people[1].GetUserId(), 0);

    // Missing keys read as one blank, a participant list of the wrong shape as none.
    const KVConversation bare (parse (R"({"participants":"everyone"})"));
    EXPECT_EQ (bare.GetId(), 0);
    EXPECT_EQ (bare.GetTitle(), " ");
    EXPECT_EQ (bare.GetStatus(), 0);
    EXPECT_EQ (bare.getType(), " ");
    EXPECT_TRUE (bare.GetParticipants().empty());

    // A record built without JSON has status -1 and an empty title, while one parsed without those
    // keys has 0 and a single blank.
    const KVConversation empty;
    EXPECT_EQ (empty.GetStatus(), -1);
    EXPECT_EQ (empty.GetTitle(), "");
    EXPECT_TRUE (empty.GetMessages().empty());
}

TEST (ChatMessages, TimesTextsAndAttachments)
{
    struct Case
    {
        const char* name;
        const char* json;
        std::string timeText;
        juce::int64 millis;
    };

    // Times are seconds and are multiplied by 1000. The date text is not parsed as a date: only
    // its leading number 2015 counts, giving 2015000 milliseconds, while the text getter still
    // returns it in full. A missing time reads as a blank and a null one as an empty text, both
    // with 0 milliseconds.
    const Case cases[] = {
        { "seconds as a number", R"({"time":1450000000})", "1450000000", 1450000000000LL },
        { "seconds as a text", R"({"time":"1450000000"})", "1450000000", 1450000000000LL },
        { "a date text keeps its text; its leading number counts", R"({"time":"2015-12-13 10:00:00"})", "2015-12-13 10:00:00", 2015000LL },
        { "no time", R"({})", " ", 0 },
        { "null time", R"({"time":null})", "", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const KVMessage message (parse (c.json));
        EXPECT_EQ (message.GetStrDateTime(), c.timeText);
        EXPECT_EQ (message.GetDateTime().toMilliseconds(), c.millis);
    }

    const KVMessage full (parse (R"({"id":"31","participant_id":5,"title":"t","message":"Take two","ridden":1,
        "attachments":[{"id":1,"file_name":"a.wav"},{"id":2,"file_name":"b.txt"}]})"));
    EXPECT_EQ (full.GetId(), 31);
    EXPECT_EQ (full.GetParticipantId(), 5);
    EXPECT_EQ (full.GetText(), "Take two");
    EXPECT_EQ (full.GetReadMarker(), 1);
    ASSERT_EQ (full.GetAttachments().size(), 2u);
    EXPECT_EQ (full.GetAttachments()[1].getFileName(), "b.txt");

    // An attachment object outside an array is not taken as a list of one, so there are no
    // attachments.
    const KVMessage missing (parse (R"({"attachments":{"id":1}})"));
    EXPECT_EQ (missing.GetReadMarker(), 0);
    EXPECT_EQ (missing.GetTitle(), " ");
    EXPECT_TRUE (missing.GetAttachments().empty());

    const KVMessage empty;
    // The read marker is -1 without JSON but 0 when the JSON merely lacks the key.
    EXPECT_EQ (empty.GetReadMarker(), -1);
    EXPECT_EQ (empty.GetText(), "");
    // Checks only that the time lies near the epoch, without fixing its exact value. Months count
    // from 0 in juce::Time, so this is 1 January 1971.
    EXPECT_LT (empty.GetDateTime().toMilliseconds(), juce::Time (1971, 0, 1, 0, 0).toMilliseconds());
}

TEST (ChatAttachments, RevisionIdsComeOnlyWithTheSourceTypeRevision)
{
    struct Case
    {
        const char* name;
        const char* json;
        juce::int64 project, branch, software, revision;
    };

    // The revision may come as an object or as an array holding one, and ids missing from it read
    // as 0. The type is compared with its case, so "Revision" gives no ids, and with the type
    // "file" the revision 4 that is present is ignored.
    const Case cases[] = {
        { "an array of one object", R"({"type_source":"revision","revision":[{"project_id":1,"branch_id":2,"software_id":3,"revision_id":4}]})", 1, 2, 3, 4 },
        { "an object", R"({"type_source":"revision","revision":{"project_id":"5","revision_id":6}})", 5, 0, 0, 6 },
        { "an empty array", R"({"type_source":"revision","revision":[]})", 0, 0, 0, 0 },
        { "another spelling of the type", R"({"type_source":"Revision","revision":{"project_id":1,"revision_id":4}})", 0, 0, 0, 0 },
        { "a file", R"({"type_source":"file","revision":{"revision_id":4}})", 0, 0, 0, 0 },
        { "no revision at all", R"({"type_source":"revision"})", 0, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const KVAttachment attachment (parse (c.json));
        EXPECT_EQ (attachment.getRevisionProjectId(), c.project);
        EXPECT_EQ (attachment.getRevisionBranchId(), c.branch);
        EXPECT_EQ (attachment.getRevisionSoftwareId(), c.software);
        EXPECT_EQ (attachment.getRevisionId(), c.revision);
    }

    const KVAttachment file (parse (R"({"id":8,"file_name":"mix.wav","nice_name":"Final mix","mime_type":"audio/wav",
        "url":"http://storage/mix","uploader_id":42,"date":1450000000,"type_source":"file"})"));
    EXPECT_EQ (file.getId(), 8);
    EXPECT_EQ (file.getNiceName(), "Final mix");
    EXPECT_EQ (file.getMimeType(), "audio/wav");
    EXPECT_EQ (file.getURL(), "http://storage/mix");
    EXPECT_EQ (file.getUploaderId(), 42);
    // The date is given in seconds, as for messages, and read as milliseconds.
    EXPECT_EQ (file.getDate().toMilliseconds(), 1450000000000LL);
}

TEST (ChatAttachments, PlayableNamesAreJudgedByTheFileNameAlone)
{
    // The letter case of the ending does not matter, but there must be a dot before it: "wav"
    // alone is not playable. Only the last ending counts, so "my.wav.zip" is not playable either.
    const std::pair<const char*, bool> cases[] = {
        { "song.WAV", true }, { "take1.Mp3", true }, { "loop.aif", true }, { "Loop.AIFF", true }, { "stem.flac", true },
        { "voice.ogg", true }, { "broadcast.bwf", true }, { "notes.txt", false }, { "archive.", false }, { "README", false },
        { "", false }, { "wav", false }, { "my.wav.zip", false },
    };

    for (const auto& [name, playable] : cases)
    {
        // The MIME type and the nice name both say WAV in every case, so a "notes.txt" judged by
        // either of them would wrongly come out playable.
        KVAttachment attachment (parse (R"({"mime_type":"audio/wav","nice_name":"song.wav"})"));
        attachment.setName (name);
        EXPECT_EQ (attachment.IsPlayable(), playable) << name;
        EXPECT_EQ (attachment.getFileName(), name);
        // setName replaces the nice name from the JSON as well as the file name.
        EXPECT_EQ (attachment.getNiceName(), name);
    }
}

TEST (ChatAttachments, ALocalFileAboutToBeSentIsDescribedFromItsPath)
{
    kvtest::ClientSession session;
    // The attachment takes its uploader from the logged-in user, so the login with id 42 has to
    // come before it is built.
    ASSERT_TRUE (session.logIn ("jdoe", 42));

    // Taken before the attachment is built, as a lower bound for the date it gives itself.
    const auto before = juce::Time::getCurrentTime().toMilliseconds();
    const KVAttachment attachment (juce::String ("/home/a/Mix 1.wav"));

    // A file that has not been sent yet has no id, which is shown as -1. The file name is the last
    // part of the path, while the nice name keeps the whole path.
    EXPECT_EQ (attachment.getId(), -1);
    EXPECT_EQ (attachment.getFileName(), "Mix 1.wav");
    EXPECT_EQ (attachment.getNiceName(), "/home/a/Mix 1.wav");
    EXPECT_EQ (attachment.getMimeType(), KVFileUploader::get_mime_type ("wav"));
    EXPECT_EQ (attachment.getUploaderId(), 42);
    EXPECT_GE (attachment.getDate().toMilliseconds(), before);
    EXPECT_TRUE (attachment.IsPlayable());

    // An ending that is not known falls back to the general binary type.
    const KVAttachment unknown (juce::String ("/home/a/notes.qqq"));
    EXPECT_EQ (unknown.getMimeType(), "application/octet-stream");

    // Copies carry every field; moves keep them too.
    KVAttachment copy = attachment;
    EXPECT_EQ (copy.getNiceName(), attachment.getNiceName());
    // The copy is not read again after this, as its fields may have been moved out.
    KVAttachment moved = std::move (copy);
    EXPECT_EQ (moved.getFileName(), "Mix 1.wav");
}

} // namespace ChatRecordsTestFile
