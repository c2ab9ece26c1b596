/*
 * Exercises the plug-in's preset catalogue from both of its sources: records that a scripted
 * desktop end sends over the link, and the SQLite database with the library folder when there is
 * no link. The builders make zeroed, fixed-layout records; the session sends them, and the tests
 * read the result from the tracker and contacts singletons. Arrival is asynchronous, so the online
 * tests pump messages until the expected state shows. Outgoing actions are checked at the peer by
 * frame size and byte offset. The offline tests fill the database and folder before localOnly
 * reads them, or write through the client and count the rows.
 */
#include "plugin/presets/db/DatabasePaths.h"
#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"
#include "plugin/presets/db/DBWrapper.h"
#include "common/db/StoredLibraryLimits.h"
#include "support/plugin/LinkSession.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LinkCatalogueTestFile
{

namespace
{
    using kvtest::pumpUntil;

    // The name is taken from the last part of the path, so the two cannot disagree. An owner equal
    // to the login's user id makes the record one of the user's own.
    IpcCommon::PresetData presetRecord (int id, const juce::String& path, int owner, std::initializer_list<int> tagIds = {})
    {
        IpcCommon::PresetData r;
        // The struct is sent as raw bytes, so every byte needs a defined value. Zeroes also end
        // the texts and mark the tag slots after the given ids as unused.
        std::memset (&r, 0, sizeof (r));
        r.id = id;
        IpcCommon::writeText (r.path, path);
        IpcCommon::writeText (r.name, juce::File (path).getFileName());
        r.ownerId = owner;
        r.previewId = -1;
        int i = 0;
        for (const int t : tagIds)
            r.tags[i++] = t;
        return r;
    }

    // Lays the records end to end with no header of their own. How many there are travels ahead in
    // a separate count record, so that one has to be sent first.
    template <typename Record>
    juce::MemoryBlock bulk (const std::vector<Record>& records)
    {
        return juce::MemoryBlock (records.data(), records.size() * sizeof (Record));
    }

    // Announces a bulk in the layout of an ordinary preset: the negative id marks it as a count,
    // and the rating field carries the number.
    IpcCommon::PresetData presetCount (int n)  { IpcCommon::PresetData r; std::memset (&r, 0, sizeof (r)); r.id = -1337; r.rating = n; return r; }
    // For tags the number travels in userId instead, under a different negative id.
    IpcCommon::TagData tagCount (int n)        { IpcCommon::TagData r; std::memset (&r, 0, sizeof (r)); r.id = -1339; r.userId = n; return r; }

    IpcCommon::TagData tagRecord (int id, const juce::String& type, const juce::String& value)
    {
        IpcCommon::TagData r;
        std::memset (&r, 0, sizeof (r));
        r.id = id;
        IpcCommon::writeText (r.type, type);
        IpcCommon::writeText (r.value, value);
        r.userId = 7;
        return r;
    }

    // Serves for the header of the contact list too, where the id is the number of contacts and
    // the nick is a fixed marker.
    IpcCommon::UserData contactRecord (int id, const juce::String& nick)
    {
        IpcCommon::UserData r;
        std::memset (&r, 0, sizeof (r));
        r.id = id;
        IpcCommon::writeText (r.nick, nick);
        return r;
    }

    // Counts the calls instead of asserting in them, so that the test can judge the totals once
    // queued notifications have been delivered.
    struct MessageThreadListener : public PresetsTracker::Listener
    {
        void presetsTrackerPresetsChanged() override
        {
            ++calls;
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++offThread;
        }
        int calls = 0, offThread = 0;
    };

    struct LinkCatalogue : public ::testing::Test
    {
        // Lies below the session's own home folder and is the media path that the login is
        // expected to set. The records sent over the link use it as the root of their paths.
        juce::String library() const
        {
            return session.homeFolder.get().getChildFile ("Korvanthell/Sound library/Korvanthell").getFullPathName();
        }

        kvtest::LinkSession session;
    };
}

TEST_F (LinkCatalogue, TheLoginLibraryKitsTagsAndContactsArriveFromTheDesktop)
{
    // Registered before the link is up, so that notifications from the very first record on are
    // counted.
    MessageThreadListener listener;
    PresetsTracker::getInstance()->addListener (&listener);
    ASSERT_TRUE (session.connect());

    ASSERT_TRUE (session.send (IpcCommon::makeLoginRecord (7, "jdoe", "secret", true)));
    const auto request = session.peer->readFrame();
    ASSERT_TRUE (request.has_value());
    // The length is given explicitly because the request includes its terminating zero: four
    // letters and one zero byte make 5.
    EXPECT_EQ (std::string (request->data(), request->size()), std::string ("a4pm\0", 5));
    EXPECT_EQ (session.manager->getUserId(), 7);
    EXPECT_EQ (session.manager->getLibraryMediaPath(), library());

    // Tags go out ahead of the presets, so that ids 3 and 9 in the preset records refer to tags
    // the plug-in has already been sent.
    ASSERT_TRUE (session.send (tagCount (2)));
    ASSERT_TRUE (session.send (bulk<IpcCommon::TagData> ({ tagRecord (3, "genre", "House"), tagRecord (9, "type", "One-shot") })));

    // Piano belongs to user 7, who is logged in, and the other two to user 8. The checks below
    // rely on this split between own and others' lists.
    ASSERT_TRUE (session.send (presetCount (3)));
    ASSERT_TRUE (session.send (bulk<IpcCommon::PresetData> ({
        presetRecord (11, library() + "/Instruments/Piano.sound", 7, { 3 }),
        presetRecord (12, library() + "/Channel Presets/Wide.kgraph", 8),
        presetRecord (13, library() + "/Kits/kick.wav", 8, { 9 }) })));

    IpcCommon::KitData kit;
    std::memset (&kit, 0, sizeof (kit));
    // Copied while the kit is still all zeroes, so the count record carries nothing but its marker
    // id and the number 1.
    IpcCommon::KitData kitCount = kit;
    kitCount.id = -1338;
    kitCount.rating = 1;
    kit.id = 20;
    kit.ownerId = 7;
    IpcCommon::writeText (kit.path, library() + "/Kits/Set.tkit");
    kit.samples[0] = presetRecord (21, library() + "/Kits/Set/a.wav", 7);
    kit.samples[1] = presetRecord (22, library() + "/Kits/Set/b.wav", 7);
    ASSERT_TRUE (session.send (kitCount));
    ASSERT_TRUE (session.send (kit));

    IpcCommon::UserData header = contactRecord (2, "NUMOFCONTACTS");
    ASSERT_TRUE (session.send (header));
    ASSERT_TRUE (session.send (bulk<IpcCommon::UserData> ({ contactRecord (31, "anna"), contactRecord (32, "bert") })));

    auto* tracker = PresetsTracker::getInstance();
    // The contacts were sent last, so their arrival shows that the link has worked through the
    // earlier messages. The kits are waited for separately instead of assuming both lists fill at
    // the same moment.
    ASSERT_TRUE (pumpUntil ([&] { return ContactsManager::getInstance()->accessContacts().size() == 2; }));
    ASSERT_TRUE (pumpUntil ([&] { return tracker->accessKitsPresets (PresetsTracker::own).size() == 2; }));

    EXPECT_TRUE (tracker->isReady());
    ASSERT_EQ (tracker->accessInstruments (PresetsTracker::own).size(), 1u);
    const auto piano = tracker->accessInstruments (PresetsTracker::own).front();
    ASSERT_EQ (piano->getTags().size(), 1);
    EXPECT_EQ (piano->getTags()[0]->getValue(), "House");
    // The argument asks for the user's own presets; false gives those of others, here the one
    // owned by user 8.
    EXPECT_EQ (tracker->accessChannelPresets (false).size(), 1u);
    EXPECT_EQ (tracker->accessKitsPresets (PresetsTracker::others).size(), 1u);   // the one-shot
    EXPECT_EQ (tracker->accessTags().size(), 2);
    EXPECT_EQ (ContactsManager::getInstance()->accessContacts()[1].GetUserNik(), "bert");

    // Every listener call came on the message thread.
    kvtest::pumpFor (50);
    EXPECT_GT (listener.calls, 0);
    EXPECT_EQ (listener.offThread, 0);
    // The listener lives on this test's stack, so it has to be taken off the tracker before it
    // goes.
    tracker->removeListener (&listener);
}

TEST_F (LinkCatalogue, ActionsFromThePluginGoOutInTheLinkLayouts)
{
    ASSERT_TRUE (session.connect());
    auto& client = session.client();

    KVMediaLibFile file;
    file.setID (5);
    KVMediaLibTag tag (9, "mood", "Dark", 7);

    // The order of these calls is the order of the rows in the table below, since the peer reads
    // the frames one after another. Ending the desktop client does not close the link at this end:
    // the deletion after it still has to arrive.
    client.likePreset (5, true);
    client.setNewRatring (5, 4);
    client.sendBindTagTask (&file, &tag, false);
    client.sharePreset (5, true, true, { 3, 4 });
    client.downloadPreset (5, true);
    client.downloadMultiPresets (2, { 5, 6 }, true);
    client.terminateClient();
    client.deleteFileFromLib ("/x/y.sound", 5);

    // Each row gives a frame's total size, then the integers and single bytes to find at given
    // offsets. For sharePreset the two flags are at 4 and 5, ids 3 and 4 at 8 and 12, and a 0 at
    // 16 ends the list. For the deletion the path takes 10 characters, so its terminator is at 10,
    // and the id follows the path field at 1076.
    struct Expected { size_t size; std::vector<std::pair<size_t, int>> ints; std::vector<std::pair<size_t, char>> bytes; };
    const Expected expected[] = {
        { 8,    { { 0, 5 } },                                   { { 4, 1 } } },
        { 12,   { { 0, 5 }, { 4, 4 }, { 8, 0 } },               {} },
        { 16,   { { 0, 5 }, { 4, 9 } },                         { { 8, 0 } } },
        { 2056, { { 0, 5 }, { 8, 3 }, { 12, 4 }, { 16, 0 } },   { { 4, 1 }, { 5, 1 } } },
        { 84,   { { 0, 5 } },                                   { { 4, 1 } } },
        { 92,   { { 0, 2 }, { 8, 5 }, { 12, 6 }, { 16, 0 } },   { { 4, 1 } } },
        { 17,   {},                                             { { 0, 'c' }, { 4, 'e' }, { 5, 0 } } },
        { 1080, { { 1076, 5 } },                                { { 0, '/' }, { 10, 0 } } },
    };

    for (const auto& e : expected)
    {
        const auto frame = session.peer->readFrame();
        ASSERT_TRUE (frame.has_value());
        // The size has to match before any offset is read, because the byte checks below index the
        // frame directly.
        ASSERT_EQ (frame->size(), e.size);
        for (const auto& [offset, value] : e.ints)
            EXPECT_EQ (IpcCommon::readInt (frame->data(), frame->size(), offset), value) << e.size << " at " << offset;
        for (const auto& [offset, value] : e.bytes)
            EXPECT_EQ ((*frame)[offset], value) << e.size << " at " << offset;
    }
}

TEST_F (LinkCatalogue, MalformedRecordsAreRefusedWithoutOverReading)
{
    ASSERT_TRUE (session.connect());
    auto* tracker = PresetsTracker::getInstance();

    auto unterminated = presetRecord (41, library() + "/Instruments/Bad.sound", 7);
    // Fills the whole field, leaving no terminator; a reader that looked for one without a limit
    // would run on into the fields behind it.
    std::memset (unterminated.name, 'A', sizeof (unterminated.name));
    auto good = presetRecord (42, library() + "/Instruments/Good.sound", 7);

    // The instrument counts are running totals, as all cases feed the same tracker. In the second
    // case 5 are announced but 3 arrive, and the whole bulk is refused although its records are
    // good. In the third the count is right, so the bad record is skipped and the good one behind
    // it is still taken.
    struct Case { const char* what; std::vector<juce::MemoryBlock> messages; int instruments; };
    const Case cases[] = {
        { "a single record without a terminator", { juce::MemoryBlock (&unterminated, sizeof (unterminated)) }, 0 },
        { "a count above what the bulk holds", { bulk<IpcCommon::PresetData> ({ presetCount (5) }),
                                                 bulk<IpcCommon::PresetData> ({ good, good, good }) }, 0 },
        { "a bulk with one bad record", { bulk<IpcCommon::PresetData> ({ presetCount (2) }),
                                          bulk<IpcCommon::PresetData> ({ unterminated, good }) }, 1 },
    };

    int done = 0;
    for (const auto& c : cases)
    {
        for (const auto& m : c.messages)
            ASSERT_TRUE (session.send (m)) << c.what;

        // A marker record after each case shows every earlier message was handled.
        ASSERT_TRUE (session.send (IpcCommon::makeIntRecord (24, { ++done })));
        // Each case waits for a new number, so the value left by the previous marker cannot end
        // the wait early.
        ASSERT_TRUE (pumpUntil ([&] { return session.client().getRunningTasks() == done; })) << c.what;
        EXPECT_EQ (tracker->getNumInstruments(), c.instruments) << c.what;
    }

    // Records refused for their content do not cost the connection, unlike frames of a wrong
    // length.
    EXPECT_TRUE (session.client().isOnline());
}

TEST_F (LinkCatalogue, OfflineTheCatalogueComesFromTheDatabaseAndTheLibraryFolder)
{
    const auto mainDb = DatabasePaths::mainDatabase();
    EXPECT_EQ (mainDb, session.homeFolder.get().getChildFile ("Korvanthell/.misc/korvanthell.sqlite").getFullPathName());
    EXPECT_EQ (DatabasePaths::userDatabase(), mainDb);   // no user record yet

    // The inserts below need the tables to be there as soon as the connection has been added.
    auto* db = DBConnector::getInstance()->add_connection (mainDb.toStdString());
    ASSERT_NE (db, nullptr);
    const auto instruments = session.homeFolder.get().getChildFile ("Korvanthell/Sound library/Instruments");
    const auto sql = "INSERT INTO TAGS VALUES (3, 'House', 'genre', 7);"
                     "INSERT INTO MEDIA VALUES (11, '" + instruments.getFullPathName() + "/It''s.sound', 'It''s', 'file', 7, 4, '[]', 1, 0);"
                     "INSERT INTO MEDIATAGS VALUES (3, 11);";
    ASSERT_EQ (sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr), SQLITE_OK);

    // A file one folder down that has no database row, so finding it shows that the scan enters
    // subfolders.
    ASSERT_TRUE (instruments.getChildFile ("Scanned").createDirectory());
    ASSERT_TRUE (instruments.getChildFile ("Scanned/Local.sound").replaceWithText ("<x/>"));

    auto* tracker = PresetsTracker::getInstance();
    // Has to come after both sources are filled. It finishes its reading before it returns, so the
    // checks need no pumping.
    tracker->localOnly();

    EXPECT_TRUE (tracker->isReady());
    const auto all = tracker->accessInstruments (PresetsTracker::all);
    ASSERT_EQ (all.size(), 2u);
    // This preset exists as a database row alone; no such file was written. The quote doubled in
    // the SQL is a single one in the path.
    const auto fromDb = tracker->getInstrumentAtPath (instruments.getChildFile ("It's.sound"));
    ASSERT_NE (fromDb, nullptr);
    EXPECT_EQ (fromDb->getID(), 11);
    EXPECT_EQ (fromDb->getRating(), 4.0f);
    ASSERT_EQ (fromDb->getTags().size(), 1);
    const auto scanned = tracker->getInstrumentAtPath (instruments.getChildFile ("Scanned/Local.sound"));
    ASSERT_NE (scanned, nullptr);
    // A record found by the scan gets the placeholder id, which tells it from one the library
    // knows.
    EXPECT_EQ (scanned->getID(), PresetFile::noLibraryId);
}

TEST_F (LinkCatalogue, OfflineTheCatalogueReadsAtMostItsBoundOfStoredPresetsTheFirstByName)
{
    const auto instruments = session.homeFolder.get().getChildFile ("Korvanthell/Sound library/Instruments");
    // The path is pasted into an SQL literal, where a quote has to be doubled.
    const auto path = instruments.getFullPathName().replace ("'", "''");

    // Exactly at the bound nothing may be lost; one above it, exactly one record has to be left
    // out.
    for (const int n : { StoredLibraryLimits::maxItems, StoredLibraryLimits::maxItems + 1 })
    {
        SCOPED_TRACE (n);
        // Drops the catalogue of the previous round, so that the next getInstance starts from an
        // empty one.
        PresetsTracker::deleteInstance();
        auto* db = DBConnector::getInstance()->add_connection (DatabasePaths::mainDatabase().toStdString());
        ASSERT_NE (db, nullptr);

        // Written in the reverse of their names' order, each with a tag.
        const auto sql = "DELETE FROM MEDIA; DELETE FROM MEDIATAGS; DELETE FROM TAGS;"
                         "INSERT INTO TAGS VALUES (3, 'House', 'genre', 7);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + juce::String (n) + ") "
                         "INSERT INTO MEDIA SELECT i, '" + path + "/' || printf ('i%07d', " + juce::String (n + 1) + " - i) || '.sound', "
                         "printf ('i%07d', " + juce::String (n + 1) + " - i), 'file', 7, 0, '[]', 0, 0 FROM n;"
                         "INSERT INTO MEDIATAGS SELECT 3, id FROM MEDIA;";
        // Row i is named with the number n + 1 - i: with n = 3, row 1 becomes i0000003 and row 3
        // becomes i0000001. Reading in id order would thus keep the wrong records. Padding to
        // seven digits makes the order by name equal to the order by number.
        ASSERT_EQ (sqlite3_exec (db, sql.toRawUTF8(), nullptr, nullptr, nullptr), SQLITE_OK);

        auto* tracker = PresetsTracker::getInstance();
        tracker->localOnly();

        ASSERT_TRUE (tracker->isReady());
        const auto all = tracker->accessInstruments (PresetsTracker::all);
        ASSERT_EQ ((int) all.size(), StoredLibraryLimits::maxItems);

        // The first by name, sorted as the catalogue sorts them.
        EXPECT_EQ (all.front()->getName (false), "i0000001");
        EXPECT_EQ (all.back()->getName (false), "i" + juce::String (StoredLibraryLimits::maxItems).paddedLeft ('0', 7));
        EXPECT_EQ (all.back()->getTags().size(), 1);
        // Looks up the highest name. It is present when n equals the bound, and is the one record
        // dropped when n is one more.
        EXPECT_EQ (tracker->getInstrumentAtPath (instruments.getChildFile ("i" + juce::String (n).paddedLeft ('0', 7) + ".sound")) != nullptr,
                   n == StoredLibraryLimits::maxItems);
    }
}

TEST_F (LinkCatalogue, OfflineWritesKeepEachAdditionAndUndoAnUnbinding)
{
    auto& client = session.client();
    const auto folder = session.homeFolder.get().getChildFile ("Korvanthell/Sound library/Korvanthell/Plugin Presets");

    PresetFile first (folder.getChildFile ("It's one"), {}, false), second (folder.getChildFile ("Two"), {}, false);
    // The link was never connected, so the client stores the additions in the database's offline
    // tables instead of sending them.
    client.addFileToLib (first.GetItemAsFile (false).getFullPathName(), {}, &first);
    client.addFileToLib (second.GetItemAsFile (false).getFullPathName(), {}, &second);

    KVMediaLibTag tag (3, "genre", "House", 7);
    client.sendBindTagTask (&first, &tag, true);
    EXPECT_EQ (first.getTags().size(), 1);

    auto* db = DBConnector::getInstance()->add_connection (DatabasePaths::userDatabase().toStdString());
    // The query has to name its result n. No row at all gives -1, which cannot be mistaken for a
    // count of 0.
    const auto count = [db] (const char* sql)
    {
        const auto rows = DBStatement::run (db, sql, {}).rows;
        return rows.empty() ? -1 : DBStatement::integerOf (rows.front(), "n");
    };

    EXPECT_EQ (count ("SELECT count(*) AS n FROM MEDIA_OFFLINE"), 2);
    EXPECT_EQ (count ("SELECT count(*) AS n FROM MEDIA_OFFLINE WHERE path LIKE '%It''s one'"), 1);   // the path as it is
    EXPECT_EQ (count ("SELECT count(*) AS n FROM MEDIATAGS_OFFLINE"), 1);

    // The binding was itself made offline, so undoing it removes its row and leaves nothing behind
    // in either tag table.
    client.sendBindTagTask (&first, &tag, false);
    EXPECT_EQ (first.getTags().size(), 0);
    EXPECT_EQ (count ("SELECT count(*) AS n FROM MEDIATAGS_OFFLINE"), 0);
    EXPECT_EQ (count ("SELECT count(*) AS n FROM MEDIATAGS"), 0);
}

TEST_F (LinkCatalogue, AWriteThatTheOtherProgramKeepsLockedReportsFailure)
{
    const auto path = DatabasePaths::userDatabase();
    // The plug-in's connection is opened before the lock is taken, so that the failure below comes
    // from the write and not from opening the database.
    ASSERT_NE (DBConnector::getInstance()->add_connection (path.toStdString()), nullptr);

    sqlite3* other = nullptr;
    ASSERT_EQ (sqlite3_open (path.toRawUTF8(), &other), SQLITE_OK);
    // An exclusive transaction keeps other connections from writing until it ends, as another
    // program in the middle of its own write would.
    ASSERT_EQ (sqlite3_exec (other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    PresetFile record (juce::File ("/tmp/x"), {}, false);
    EXPECT_FALSE (PresetsTracker::getInstance()->addPresetOffline (record));

    sqlite3_exec (other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close (other);
    // The same record goes in once the lock is gone, so the failed attempt has left nothing that
    // prevents a retry.
    EXPECT_TRUE (PresetsTracker::getInstance()->addPresetOffline (record));
}

TEST_F (LinkCatalogue, AChannelPresetSavedByNameJoinsTheCatalogueOnce)
{
    ASSERT_TRUE (session.connect());
    ASSERT_TRUE (session.send (IpcCommon::makeLoginRecord (7, "jdoe", "secret", true)));
    // The folder is known only after the login has been handled, and the expected file path is
    // built from it.
    ASSERT_TRUE (pumpUntil ([&] { return session.manager->getChannelPresetsFolder().isNotEmpty(); }));

    juce::ValueTree chain (FX::Ids::fxChain);
    FX::appendEmptySlots (chain, 5);
    FilterGraph graph (chain, false);

    // Looks through the user's own and the others' presets, so a second record shows up even if it
    // landed in the other list.
    const auto count = [] (const juce::File& file)
    {
        int n = 0;
        for (const bool own : { true, false })
            for (const auto& record : PresetsTracker::getInstance()->accessChannelPresets (own))
                n += record->GetItemAsFile (false) == file ? 1 : 0;
        return n;
    };

    graph.savePreset ("Warm");
    const auto file = juce::File (session.manager->getChannelPresetsFolder()).getChildFile ("Warm.kgraph");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (count (file), 1);

    // Saved again under the same name: still one record.
    graph.savePreset ("Warm");
    EXPECT_EQ (count (file), 1);
}

} // namespace LinkCatalogueTestFile
