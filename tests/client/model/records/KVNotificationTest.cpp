/*
 * Checks what building a notification record sets off: its texts are composed from the type and
 * content of the JSON, a sound may be requested, and the notification is displayed. A presenter
 * that only records its calls stands in for the display, and the sounds are read back from the
 * sound system's single instance. That instance outlives a record, so it is deleted around each
 * test and before each row of the table. The last test covers the other end of a record's life,
 * when its row leaves the list.
 */
#include "client/model/records/KVNotification.h"

#include "client/comm/KVNotificationCenter.h"
#include "client/comm/KVSoundNotificationSystem.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVNotificationTestFile
{

namespace
{
    // Installs itself for as long as it lives and clears the slot when it goes, so the
    // notification center is not left with a pointer to a dead presenter.
    struct Shown : public KVNotificationCenter::Presenter
    {
        Shown() { KVNotificationCenter::install (this); }
        ~Shown() override { KVNotificationCenter::install (nullptr); }
        void display (const juce::String& t, const juce::String& m, const juce::String&, juce::int64) override
        {
            // Title and message are added under one lock, so equal positions in the two arrays
            // belong to the same notification even if calls come from several threads.
            const juce::ScopedLock guard (lock);
            titles.add (t);
            messages.add (m);
        }
        juce::CriticalSection lock;
        juce::StringArray titles, messages;
    };

    struct Notifications : public ::testing::Test
    {
        // Drops the sounds requested by earlier tests; getInstance builds a new instance when it
        // is next called.
        void SetUp() override { KVSoundNotificationSystem::deleteInstance(); }
        void TearDown() override { KVSoundNotificationSystem::deleteInstance(); }

        // The constructor does all the work, so making a record is enough to have it displayed.
        // The caller owns it and decides when it is destroyed.
        std::unique_ptr<KVNotification> make (const juce::String& json)
        {
            auto object = juce::JSON::parse (json);
            return std::make_unique<KVNotification> (object);
        }

        kvtest::ClientSession session;
        // Declared after the session and therefore destroyed before it, so the presenter is
        // uninstalled while the session still exists.
        Shown shown;
    };

    struct Case
    {
        const char* json;
        const char* message;
        const char* senderName;
        const char* action;
        const char* subject;
        const char* detail;
        int sound;   // -1: none
    };
}

// The type selects the wording, and the content fills it in.
TEST_F (Notifications, TextsAndSoundsPerType)
{
    // Subjects join project and branch with "::", even when one or both are missing. A sender
    // without a username is named by last and first name, "B A". An empty revision_name gives way
    // to revision_id and an empty branch_name to branch_id, while a missing revision_name reads as
    // a blank and is kept.
    const Case cases[] = {
        { R"({"id":1,"type":"project_invitation","content":{"project_title":"Alpha","sender_username":"bob"}})",
          "You have been invited to projectAlpha by user bob", "bob", "invited you to project", "Alpha", "", 3 },
        { R"({"id":2,"type":"new_comment","content":{}})", "  commented on  ", " ", "commented on", " ", "", -1 },
        { R"({"id":3,"type":"accepted_application","content":{"project_title":"Alpha","sender_username":"bob"}})",
          "bob accepted your application to collaborate on Alpha", "", "", "", "", -1 },
        { R"({"id":4,"type":"branch_access_changed","content":{"new_access":2,"project":{"title":"P"},"branch":{"title":"b"},"sender":{"username":"zed"}}})",
          "zed changed your rights on P::b", "zed", "changed your rights on", "P::b", "Now you can  write.", 4 },
        { R"({"id":5,"type":"branch_access_changed","content":{"new_access":3,"sender":{"firstname":"A","lastname":"B"}}})",
          "B A changed your rights on ::", "B A", "changed your rights on", "::", "Now you can ", 4 },
        { R"({"id":6,"type":"branch_access_changed","content":{}})",
          " changed your rights on ::", "", "changed your rights on", "::", "", 4 },
        { R"({"id":7,"type":"revision_commited","content":{"revision_name":"","revision_id":"42","branch_name":"main","comment":"mix"}})",
          "New commit with comment: mix", "", "commited revision \"42\" to branch ", "main", "mix", 2 },
        { R"({"id":8,"type":"revision_commited","content":{"branch_id":"9","branch_name":""}})",
          "New commit with comment:  ", "", "commited revision \" \" to branch ", "9", " ", 2 },
        { R"({"id":9,"type":"pull_request","content":{"sender_username":"kim","project_title":"P"}})",
          "kim sent you a pull request on P::", "kim", "sent you a pull request on", "P::", "", -1 },
        { R"({"id":10,"type":"somethingNew","content":{"project_title":"P"}})", "", "", "", "", "", -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        // With a new instance for each row, the list read below holds this row's requests only,
        // and can be compared as a whole.
        KVSoundNotificationSystem::deleteInstance();
        const auto n = make (c.json);
        EXPECT_EQ (n->message, juce::String::fromUTF8 (c.message));
        EXPECT_EQ (n->senderName, juce::String::fromUTF8 (c.senderName));
        EXPECT_EQ (n->action, juce::String::fromUTF8 (c.action));
        EXPECT_EQ (n->subject, juce::String::fromUTF8 (c.subject));
        EXPECT_EQ (n->detail, juce::String::fromUTF8 (c.detail));
        const auto sounds = KVSoundNotificationSystem::getInstance()->getRequestedSounds();
        if (c.sound < 0)
            EXPECT_TRUE (sounds.empty());
        else
            EXPECT_EQ (sounds, std::vector<int> { c.sound });
    }

    // Every notification is shown, an unknown type with empty texts.
    ASSERT_EQ (shown.titles.size(), (int) std::size (cases));
    // Titles arrive in the order of the rows, so the invitation has to stay first in the table and
    // the unknown type last.
    EXPECT_EQ (shown.titles[0], "Project invite.");
    EXPECT_EQ (shown.titles.strings.getLast(), "");
    EXPECT_EQ (shown.messages.strings.getLast(), "");
}

// Ids may be numbers or texts. The sending time is in seconds and becomes milliseconds; without
// one it is 0, and a missing type reads as one blank.
TEST_F (Notifications, CommonKeysAndTimeWithDefaults)
{
    const auto full = make (R"({"id":"77","type":"new_comment","sender_user_id":5,"recipient_user_id":6,
                                "status":"new","date_sent":"1450000000","thumbnail":"http://p/1.png"})");
    EXPECT_EQ (full->getID(), 77);
    EXPECT_EQ (full->senderId, 5);
    EXPECT_EQ (full->recipientId, 6);
    EXPECT_EQ (full->time.toMilliseconds(), 1450000000000LL);
    EXPECT_EQ (full->getThumbnailURL(), "http://p/1.png");
    EXPECT_FALSE (full->read);

    const auto bare = make ("{}");
    EXPECT_EQ (bare->getID(), 0);
    EXPECT_EQ (bare->getType(), " ");
    EXPECT_EQ (bare->time.toMilliseconds(), 0);
}

TEST_F (Notifications, DestroyingARecordRemovesItsRowsOnly)
{
    juce::TreeView tree;
    struct Row : public juce::TreeViewItem
    {
        bool mightContainSubItems() override { return false; }
    };
    // The tree view does not own its root, but an item owns its sub-items. Deleting the root at
    // the end therefore frees the remaining row too.
    auto* root = new Row();
    tree.setRootItem (root);
    auto* shownRow = new Row();
    auto* otherRow = new Row();
    root->addSubItem (shownRow);
    root->addSubItem (otherRow);

    auto n = make (R"({"id":1,"type":"new_comment"})");
    // The record knows its row only through this pointer, and its destructor acts on it. After the
    // reset, shownRow must not be touched; the check goes by what the root still holds.
    n->listRow = shownRow;
    n.reset();

    ASSERT_EQ (root->getNumSubItems(), 1);
    EXPECT_EQ (root->getSubItem (0), otherRow);
    tree.deleteRootItem();
}

} // namespace KVNotificationTestFile
