/*
 * Checks how DBWrapper mirrors the sound library into the user's MEDIA, MEDIATREE, MEDIATAGS and
 * TAGS tables. Single statements, bulk inserts and full synchronisations run through the fixture's
 * wrapper, and plain SQL on the same connection then shows what they stored. Tags take two steps,
 * from the fake service into MediaLibManager and from there into the table by syncTags. Other
 * tests plant rows directly and read them back through the wrapper, to pin the read limits and
 * what happens when a transaction cannot begin. The last test needs no database and covers how a
 * tag is parsed.
 */
#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVMediaLibTag.h"
#include "common/db/StoredLibraryLimits.h"
#include "support/client/ClientSession.h"
#include "support/client/UserDatabaseTest.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DBWrapperMediaLibTestFile
{

namespace
{
    // The library mirror of a logged-in user's database, read back through the same connection.
    struct MediaMirror : public kvtest::UserDatabaseTest
    {
        // A failed ASSERT in SetUp keeps googletest from running the test body, so no test goes on
        // without a login and an open database.
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe"));
            ASSERT_TRUE (openDatabase());
        }

        // Brings the manager's tags up to date with the given list and leaves the TAGS table
        // alone. A test must still call db->syncTags() to carry them into the database.
        void serveTags (const std::string& json)
        {
            session.service.on ("GET", "/api/media/tags", FakeReply::json (json));
            MediaLibManager::getInstance()->syncTagsWithServer();
        }

    };
}

TEST_F (MediaMirror, SingleTagStatementsKeepApostrophesAndIgnoreDuplicates)
{
    KVMediaLibTag rock (5, "genre", "Rock 'n' Roll", 7);
    KVMediaLibTag clash (5, "mood", "other", 8);
    // The value would end a quoted SQL literal and start a second statement if it were pasted into
    // the text. It has to come back character for character.
    KVMediaLibTag quote (6, "it's", "'; DROP TABLE TAGS; --", 7);

    db->addTagToMediaLib (&rock);
    db->addTagToMediaLib (&clash);     // same id: refused, the stored row stays
    db->addTagToMediaLib (&quote);

    EXPECT_EQ (rows ("SELECT id, value, type, userID FROM TAGS ORDER BY id"),
               (Rows { { "5", "Rock 'n' Roll", "genre", "7" }, { "6", "'; DROP TABLE TAGS; --", "it's", "7" } }));

    db->removeTagFromMediaLib (5);
    // No row has id 99, so this removal must leave tag 6 where it is.
    db->removeTagFromMediaLib (99);
    EXPECT_EQ (rows ("SELECT id FROM TAGS"), (Rows { { "6" } }));
}

TEST_F (MediaMirror, ItemStatementsChangeOnlyTheRowsTheyName)
{
    // The row starts with rating 2, not favoured and tempo 0, so each setter below has a visible
    // change to make: 2 to 4, 0 to 1 and 0 to 128.
    exec ("INSERT INTO MEDIA VALUES(11,'/p','a.wav','file',1,2,'',0,0)");
    auto* item = node (R"({"id":11,"type":"file","name":"a.wav","tempo":128})");

    db->setRatingToItem (item, 4);
    db->setItemFaved (11, true);
    db->setItemFaved (404, true);      // not in the table: nothing happens
    // The tempo is not an argument: it comes from the node, whose JSON says 128.
    db->setTempoForItem (item);

    EXPECT_EQ (rows ("SELECT id, rating, faved, tempo FROM MEDIA"), (Rows { { "11", "4", "1", "128" } }));

    KVMediaLibTag tag (3, "genre", "rock", 1);
    // Tag 3 was never written to TAGS. A binding is just the pair of ids in MEDIATAGS and does not
    // need the tag's own row.
    db->bindTagToItem (&tag, item);
    db->bindTagToItem (&tag, item);    // already bound: refused quietly
    EXPECT_EQ (rows ("SELECT tagID, itemID FROM MEDIATAGS"), (Rows { { "3", "11" } }));

    db->unBindTagToItem (&tag, item);
    EXPECT_TRUE (rows ("SELECT * FROM MEDIATAGS").empty());

    db->setItemFaved (11, false);
    EXPECT_EQ (rows ("SELECT faved FROM MEDIA"), (Rows { { "0" } }));
}

// The list holds a null pointer and a repeated id 1. Both are passed over without ending the
// batch, so the tag after them is still stored and the result is SQLITE_OK. That result therefore
// does not mean that every entry became a row.
TEST_F (MediaMirror, BulkTagInsertKeepsTheFirstOfTwoTagsWithOneId)
{
    KVMediaLibTag a (1, "genre", "first", 7), b (1, "genre", "second", 7), c (2, "mood", "it's", 7);
    EXPECT_EQ (db->addTagsToMediaLib ({ &a, nullptr, &b, &c }), SQLITE_OK);
    EXPECT_EQ (rows ("SELECT id, value FROM TAGS ORDER BY id"), (Rows { { "1", "first" }, { "2", "it's" } }));
}

TEST_F (MediaMirror, SyncTagsReplacesTheTableWithTheServiceTagList)
{
    exec ("INSERT INTO TAGS VALUES(99,'old','genre',1)");
    // The reply repeats id 1, where the first entry wins, and its last tag lacks a type and a
    // user. Those are stored as a single space and 0, not as NULL.
    serveTags (R"([{"id":1,"type":"genre","value":"Rock 'n' Roll","user_id":7},
                   {"id":1,"type":"genre","value":"dup","user_id":7},
                   {"id":2,"value":"no type"}])");

    db->syncTags();
    EXPECT_EQ (rows ("SELECT id, value, type, userID FROM TAGS ORDER BY id"),
               (Rows { { "1", "Rock 'n' Roll", "genre", "7" }, { "2", "no type", " ", "0" } }));

    // An empty list is a valid answer from the service, so it empties the table instead of being
    // taken for a failed fetch.
    serveTags ("[]");
    db->syncTags();
    EXPECT_TRUE (rows ("SELECT * FROM TAGS").empty());
}

TEST_F (MediaMirror, SyncTagsLeavesTheTableWhenItsTransactionCannotBegin)
{
    exec ("INSERT INTO TAGS VALUES(99,'old','genre',1)");
    serveTags (R"([{"id":1,"type":"genre","value":"new","user_id":7}])");

    // SQLite does not nest BEGIN. With this transaction open on the shared connection, the one
    // syncTags needs cannot start, and the old tag 99 has to survive.
    exec ("BEGIN TRANSACTION");
    db->syncTags();
    exec ("ROLLBACK");
    EXPECT_EQ (rows ("SELECT id FROM TAGS"), (Rows { { "99" } }));
}

TEST_F (MediaMirror, LibraryRowsCarryTheItemValuesAndTheirTagLinks)
{
    // The tags are served before the nodes are built, so that ids 1 and 2 on the item stand for
    // known tags while 42 does not.
    serveTags (R"([{"id":1,"type":"genre","value":"rock","user_id":7},{"id":2,"type":"mood","value":"dark","user_id":7}])");

    auto* root = node (R"({"id":3,"type":"folder","name":"Drummer's Kits","content":[
        {"id":4,"type":"file","name":"Joe's kick.wav","rating":3.7,"favourite":true,"tempo":90,
         "tags":[1,2,42],"plugins":[{"plugin_name":"Comp"}]},
        {"id":5,"type":"file","name":"offline.wav","local":true}]})");

    juce::Array<KVMediaLibFile*> list;
    // A null entry comes first, to show that it is skipped and the items after it are still
    // written.
    list.add (nullptr);
    for (auto* child : root->getItemContent())
        list.add (child);
    // The folder follows its own children, so the write cannot count on seeing a parent first.
    list.add (root);

    EXPECT_EQ (db->addMediaLibFilesToDB (list), SQLITE_OK);

    const auto library = juce::File (UserInfoManager::getInstance()->GetUserDirrectory()).getChildFile ("Sound library");
    const auto folder = library.getChildFile ("Drummer's Kits");

    // Local item 5 is stored as -1005, that is -(1000 + 5), which keeps it apart from a service
    // item 5 and sorts it first here. The rating 3.7 is cut to 3, not rounded. Items without
    // plugins carry a quoted blank in plugin_name, and a missing owner becomes 0.
    EXPECT_EQ (rows ("SELECT id, path, name, type, ownerID, rating, plugin_name, faved, tempo FROM MEDIA ORDER BY id"),
               (Rows {
                   { "-1005", folder.getChildFile ("offline.wav").getFullPathName().toStdString(), "offline.wav", "file", "0", "0", "\" \"", "0", "0" },
                   { "3", folder.getFullPathName().toStdString(), "Drummer's Kits", "folder", "0", "0", "\" \"", "0", "0" },
                   { "4", folder.getChildFile ("Joe's kick.wav").getFullPathName().toStdString(), "Joe's kick.wav", "file", "0", "3",
                     R"([{"plugin_name": "Comp"}])", "1", "90" },
               }));

    // The unknown tag id 42 is a null entry of the item and gets no link.
    EXPECT_EQ (rows ("SELECT tagID, itemID FROM MEDIATAGS ORDER BY tagID"), (Rows { { "1", "4" }, { "2", "4" } }));

    // A second write of the same rows is skipped: the first stays.
    EXPECT_EQ (db->addMediaLibFilesToDB (list), SQLITE_OK);
    EXPECT_EQ (rows ("SELECT count(*) FROM MEDIA"), (Rows { { "3" } }));
}

TEST_F (MediaMirror, SyncLibRewritesTheMirrorFromTheServiceTreeInOneTransaction)
{
    // One item and one tag link stand for an earlier mirror. A synchronisation has to clear both
    // tables, or links to vanished items would remain.
    exec ("INSERT INTO MEDIA VALUES(1,'/old','old.wav','file',1,0,'',0,0)");
    exec ("INSERT INTO MEDIATAGS VALUES(1,1)");

    // With a transaction already open on the connection the mirror is left as it was.
    exec ("BEGIN TRANSACTION");
    db->syncLib();
    exec ("ROLLBACK");
    EXPECT_EQ (rows ("SELECT count(*) FROM MEDIA"), (Rows { { "1" } }));

    // The service has no tree before its first synchronisation: the mirror is emptied.
    db->syncLib();
    EXPECT_EQ (rows ("SELECT count(*) FROM MEDIA"), (Rows { { "0" } }));
    EXPECT_EQ (rows ("SELECT count(*) FROM MEDIATAGS"), (Rows { { "0" } }));
}

namespace
{
    /** Fills the tree with items 1..n written in that order: the first roots are top folders,
        the rest files in folder 1. */
    std::string plantTree (int n, int roots)
    {
        // A WITH clause belongs to a single statement, so the counter from 1 to n is put in front
        // of both inserts. For n = 3 and roots = 1, item 1 becomes a folder under parent 0, and
        // items 2 and 3 become files under parent 1.
        const auto count = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string (n) + ") ";
        return count + "INSERT INTO MEDIA SELECT i, '/l/' || i, 'item' || i, CASE WHEN i <= " + std::to_string (roots)
                     + " THEN 'folder' ELSE 'file' END, 1, 0, '', 0, 0 FROM n;"
             + count + "INSERT INTO MEDIATREE SELECT i, 'item' || i, '/l/' || i, CASE WHEN i <= " + std::to_string (roots)
                     + " THEN 0 ELSE 1 END, 0, 0 FROM n;";
    }

    // With a key the ids are read from that property of each element; without one the elements are
    // the ids themselves. A value that is not an array gives an empty vector.
    std::vector<int> idsOf (const juce::var& list, const char* key = nullptr)
    {
        std::vector<int> ids;
        if (auto* values = list.getArray())
            for (const auto& v : *values)
                ids.push_back (key != nullptr ? (int) v[key] : (int) v);
        return ids;
    }

    // Both ends are included: upTo (2, 5) gives 2, 3, 4, 5.
    std::vector<int> upTo (int first, int last)
    {
        std::vector<int> ids;
        for (int i = first; i <= last; ++i)
            ids.push_back (i);
        return ids;
    }
}

// A stored library past its bounds (a damaged or planted file) is read up to them, the first
// rows in the order they were written; one at its bound is read whole.
TEST_F (MediaMirror, TheStoredLibraryIsReadUpToItsBoundsTheFirstRowsFirst)
{
    // One kind of stored row with its bound. The expected ids are the same for a table at the
    // bound and for one a row past it, so a single pair of first and last serves both.
    struct Row
    {
        const char* what;
        int limit;
        std::function<std::string (int)> plant;                 // SQL that stores n of them
        std::function<std::vector<int> (DBWrapper&)> read;      // the ids read back, in order
        int first, last;                                        // the ids read at the bound and past it
    };

    const Row rows[] = {
        { "items", StoredLibraryLimits::maxItems, [] (int n) { return plantTree (n, 1); },
          [] (DBWrapper& d) { return idsOf (d.getStoredMediaLib()[0]["content"], "id"); },
          2, StoredLibraryLimits::maxItems },   // the top folder is the first item
        { "top folders", StoredLibraryLimits::maxRoots, [] (int n) { return plantTree (n, n); },
          [] (DBWrapper& d) { return idsOf (d.getStoredMediaLib(), "id"); }, 1, StoredLibraryLimits::maxRoots },
        { "tag bindings", StoredLibraryLimits::maxTagBindings, [] (int n)
          {
              // All bindings go to one folder, item 1, so the whole bound is used up by a single
              // item's tag list.
              return plantTree (1, 1) + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                     + std::to_string (n) + ") INSERT INTO MEDIATAGS SELECT i, 1 FROM n;";
          },
          [] (DBWrapper& d) { return idsOf (d.getStoredMediaLib()[0]["tags"]); }, 1, StoredLibraryLimits::maxTagBindings },
        { "tags", StoredLibraryLimits::maxTags, [] (int n)
          {
              return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string (n)
                     + ") INSERT INTO TAGS SELECT i, 'v' || i, 'genre', 1 FROM n;";
          },
          [] (DBWrapper& d)
          {
              // Stored tags come back as database rows and not as a juce list, so idsOf does not
              // fit and the ids are taken column by column.
              std::vector<int> ids;
              for (const auto& tag : d.getStoredTags())
                  ids.push_back (DBStatement::integerOf (tag, "id"));
              return ids;
          }, 1, StoredLibraryLimits::maxTags },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);

        // If the limit were 3, the first pass would plant 3 rows and the second 4, and both must
        // read ids 1 to 3. This catches a bound that is off by one in either direction.
        for (const int n : { row.limit, row.limit + 1 })
        {
            SCOPED_TRACE (n);
            // Each pass numbers its rows from 1 again, so rows left from the pass before would
            // clash with the new ones.
            exec ("DELETE FROM MEDIA; DELETE FROM MEDIATREE; DELETE FROM MEDIATAGS; DELETE FROM TAGS;");
            exec (row.plant (n));

            // Rows a bound leaves out are the last ones.
            const auto ids = row.read (*db);
            // Only the number of ids is printed on failure; EXPECT_EQ would print the contents of
            // both vectors.
            EXPECT_TRUE (ids == upTo (row.first, row.last)) << ids.size() << " read";
        }
    }
}

TEST_F (MediaMirror, AWrapperWithoutAConnectionWritesNothingAndDoesNotFail)
{
    // Every call has to return quietly without a connection. The bulk insert even reports
    // SQLITE_OK, so a caller cannot tell from the result that nothing was stored.
    DBWrapper none (nullptr);
    KVMediaLibTag tag (1, "genre", "rock", 1);
    none.addTagToMediaLib (&tag);
    none.setItemFaved (1, true);
    EXPECT_EQ (none.addTagsToMediaLib ({ &tag }), SQLITE_OK);
    none.syncTags();
    none.syncLib();
}

TEST (MediaLibTag, ReadsItsFourKeysWithDefaults)
{
    // A missing key and a null key differ for text: missing gives a single space, null gives the
    // empty text. Numbers fall back to 0 in both cases. Digits in text are converted ("12" gives
    // 12), a number as type becomes its text, and an array or object gives the empty value. JSON
    // that is not an object behaves as if all four keys were missing.
    struct Case { const char* json; int id; const char* type; const char* value; int user; };
    const std::vector<Case> cases {
        { R"({"id":4,"type":"genre","value":"Rock 'n' Roll","user_id":9})", 4, "genre", "Rock 'n' Roll", 9 },
        { R"({"type":"mood","value":"dark"})", 0, "mood", "dark", 0 },
        { R"({"id":"12","user_id":"3"})", 12, " ", " ", 3 },
        { R"({"id":null,"type":null,"value":null,"user_id":null})", 0, "", "", 0 },
        { R"({"id":[1],"type":5,"value":{"a":1}})", 0, "5", "", 0 },
        { R"([1,2,3])", 0, " ", " ", 0 },
        { R"("text")", 0, " ", " ", 0 },
    };

    for (const auto& c : cases)
    {
        const KVMediaLibTag tag (juce::JSON::parse (c.json));
        EXPECT_EQ (tag.getIdent(), c.id) << c.json;
        EXPECT_EQ (tag.getType(), c.type) << c.json;
        EXPECT_EQ (tag.getValue(), c.value) << c.json;
        EXPECT_EQ (tag.getUserID(), c.user) << c.json;
    }
}

} // namespace DBWrapperMediaLibTestFile
