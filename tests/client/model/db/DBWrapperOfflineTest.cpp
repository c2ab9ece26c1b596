/*
 * Checks the offline library, the items that exist only on this machine until the service knows
 * them, through DBWrapper's MEDIA_OFFLINE, MEDIATAGS_OFFLINE and MEDIALOCALPATH calls. Items are
 * stored under a server folder or under another offline folder, then read back as a tree or by
 * plain SQL on the same connection. A parent is named by an id and a flag saying whether that id
 * is local, and much of what is tested rests on keeping the two kinds of id apart. Later tests
 * cover recorded local paths, also as a freshly created MediaLibManager sees them, and lookups by
 * path.
 */
#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVMediaLibTag.h"
#include "support/client/ClientSession.h"
#include "support/client/UserDatabaseTest.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace DBWrapperOfflineTestFile
{

namespace
{
    // The offline library of a logged-in user's database file, read back through the same
    // connection.
    struct OfflineLibrary : public kvtest::UserDatabaseTest
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe", 1));
            ASSERT_TRUE (openDatabase());
            // This node stands for a folder the service knows: it has id 12 and no local mark.
            // Items added under it are therefore roots of the offline tree, with parentId 12 and
            // localParent 0.
            drums = node (R"({"id":12,"type":"folder","name":"Drums","owner":1})");
        }

        /** An item that so far exists only here, added under the parent; its local id. */
        int addOffline (const std::string& name, const std::string& type, KVMediaLibFile* parent, KVMediaLibFile** made = nullptr)
        {
            // The node has id 0 because the database hands out the local id when the row is
            // stored. The name goes into the JSON as it is, so it may hold apostrophes but no
            // double quotes or backslashes.
            auto* item = node (R"({"id":0,"local":true,"owner":1,"favourite":true,"rating":3.8,"tempo":120,"type":")" + type
                               + R"(","name":")" + name + "\"}", parent);
            if (made != nullptr)
                *made = item;
            return db->addOfflineFile (item, parent);
        }

        /** An offline node with the local id it was stored under. */
        KVMediaLibFile* offlineNode (int localId, const std::string& name, const std::string& type, KVMediaLibFile* parent)
        {
            // Writes nothing to the database. For the node to match its row, the id must be the
            // one addOffline returned, and name and parent must be the same, since some calls find
            // the row by path.
            return node (R"({"local":true,"owner":1,"id":)" + std::to_string (localId) + R"(,"type":")" + type
                         + R"(","name":")" + name + "\"}", parent);
        }

        // Keeps the order in which the properties were set, so a comparison also pins that order.
        // The value must be an object, as the pointer to it is not checked.
        static juce::StringArray propertyNames (const juce::var& object)
        {
            juce::StringArray names;
            for (auto& p : object.getDynamicObject()->getProperties())
                names.add (p.name.toString());
            return names;
        }

        // The result points into the list's own array, so the list has to outlive it; callers keep
        // the tree in a local variable. It is null when no item has the name or the value is no
        // array, and it looks at the top level only.
        static const juce::var* find (const juce::var& list, const juce::String& name)
        {
            if (auto* items = list.getArray())
                for (auto& item : *items)
                    if (item.getProperty ("name", {}).toString() == name)
                        return &item;
            return nullptr;
        }

        KVMediaLibFile* drums = nullptr;
    };
}

TEST_F (OfflineLibrary, TheTreeListsRootsWithTheirSubtrees)
{
    KVMediaLibFile* loops = nullptr;
    const int loopsId = addOffline ("Loops", "folder", drums, &loops);
    ASSERT_GT (loopsId, 0);
    // Children need a parent that carries the stored local id. Under this node Fill.wav is
    // recorded as the child of an offline folder, not as a root.
    auto* storedLoops = offlineNode (loopsId, "Loops", "folder", drums);
    const int fillId = addOffline ("Fill.wav", "file", storedLoops);
    const int emptyId = addOffline ("Empty", "folder", drums);
    KVMediaLibFile* kick = nullptr;
    const int kickId = addOffline ("Rock 'n' Roll Kick.wav", "file", drums, &kick);
    ASSERT_TRUE (fillId > 0 && emptyId > 0 && kickId > 0);

    auto* storedKick = offlineNode (kickId, "Rock 'n' Roll Kick.wav", "file", drums);
    // Neither tag is in the TAGS table; an offline binding needs only the ids and the item.
    KVMediaLibTag rock (5, "genre", "Rock", 1), loud (6, "mood", "Loud", 1);
    db->bindTagOffline (storedKick, &rock);
    db->bindTagOffline (storedKick, &loud);

    const auto tree = db->getMediaLibOfflineTree();
    ASSERT_TRUE (tree.isArray());
    // Four items were stored, but Fill.wav belongs inside Loops, which leaves Loops, Empty and the
    // kick as roots.
    EXPECT_EQ (tree.size(), 3);

    const auto* root = find (tree, "Rock 'n' Roll Kick.wav");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (propertyNames (*root), juce::StringArray ({ "id", "parentId", "hash", "favourite", "type", "name", "owner",
                                                            "size", "local", "tags", "content" }));
    EXPECT_EQ (root->getProperty ("id", {}).toString(), juce::String (kickId));
    EXPECT_EQ (root->getProperty ("parentId", {}).toString(), "12");
    // The fallback 1 tells two cases apart: a missing property would return 1, while one that is
    // present without a value returns void. The checks for size, content and tags below work the
    // same way.
    EXPECT_TRUE (root->getProperty ("hash", 1).isVoid());
    EXPECT_TRUE (root->getProperty ("size", 1).isVoid());
    EXPECT_EQ (root->getProperty ("favourite", {}).toString(), "1");
    EXPECT_EQ (root->getProperty ("owner", {}).toString(), "1");
    EXPECT_TRUE ((bool) root->getProperty ("local", false));
    EXPECT_EQ (root->getProperty ("tags", {}), juce::var (juce::Array<juce::var> { "5", "6" }));
    // A file's content is the empty text.
    EXPECT_TRUE (root->getProperty ("content", 1).isString());
    EXPECT_EQ (root->getProperty ("content", 1).toString(), "");

    // A folder without children has no content value; an item without tags no tags value.
    const auto* empty = find (tree, "Empty");
    ASSERT_NE (empty, nullptr);
    EXPECT_TRUE (empty->getProperty ("content", 1).isVoid());
    EXPECT_TRUE (empty->getProperty ("tags", 1).isVoid());

    const auto* loopsObject = find (tree, "Loops");
    ASSERT_NE (loopsObject, nullptr);
    const auto children = loopsObject->getProperty ("content", {});
    ASSERT_EQ (children.size(), 1);
    EXPECT_EQ (children[0].getProperty ("name", {}).toString(), "Fill.wav");
    // Only roots name their parent. For a nested item the place in the tree already says it.
    EXPECT_FALSE (children[0].getDynamicObject()->hasProperty ("parentId"));

    // The stored row: the rating cut toward zero, the apostrophes as they are.
    EXPECT_EQ (rows ("SELECT name, rating, faved, tempo, parentId, localParent, plugin_name FROM MEDIA_OFFLINE WHERE id=" + std::to_string (kickId)),
               (Rows { { "Rock 'n' Roll Kick.wav", "3", "1", "120", "12", "0", "NULL" } }));
    EXPECT_EQ (rows ("SELECT path FROM MEDIA_OFFLINE WHERE id=" + std::to_string (kickId)).at (0).at (0),
               kick->getPath().toStdString());
}

// Server ids and local ids are counted separately, so the same number can occur in both. The
// parent id alone cannot tell whose child an item is; localParent has to be compared as well.
TEST_F (OfflineLibrary, ARootUnderAServerFolderIsNotTakenForTheChildOfAnOfflineFolderWithThatId)
{
    KVMediaLibFile* folder = nullptr;
    const int folderId = addOffline ("Sketches", "folder", drums, &folder);
    ASSERT_GT (folderId, 0);

    // A server folder whose id happens to equal the offline folder's local id.
    auto* serverTwin = node (R"({"type":"folder","name":"Twin","owner":1,"id":)" + std::to_string (folderId) + "}");
    // This row gets the same parentId that a child of Sketches would have, but with localParent 0.
    // It must show up as a root, and Sketches must stay empty.
    addOffline ("Loose.wav", "file", serverTwin);

    const auto tree = db->getMediaLibOfflineTree();
    const auto* loose = find (tree, "Loose.wav");
    ASSERT_NE (loose, nullptr);
    EXPECT_EQ (loose->getProperty ("parentId", {}).toString(), juce::String (folderId));
    EXPECT_TRUE (find (tree, "Sketches")->getProperty ("content", 1).isVoid());
    EXPECT_TRUE (db->getSubTree (folderId).isVoid());
}

TEST_F (OfflineLibrary, FoldersThatHoldEachOtherInADamagedFileStillGiveAnAnswer)
{
    // The last two values of each row are parentId and localParent. So 50 lies in 51, 51 lies in
    // 50, and 52 lies in itself; none of them is a root, and following the parents would never
    // end.
    exec ("INSERT INTO MEDIA_OFFLINE VALUES (50, '/a', 'A', 'folder', 1, 0, NULL, 0, 0, 51, 1);"
          "INSERT INTO MEDIA_OFFLINE VALUES (51, '/b', 'B', 'folder', 1, 0, NULL, 0, 0, 50, 1);"
          "INSERT INTO MEDIA_OFFLINE VALUES (52, '/c', 'C', 'folder', 1, 0, NULL, 0, 0, 52, 1);");

    // A holds B, which holds A again: that A is shown without content.
    const auto underA = db->getSubTree (50);
    // The walk starts at 50 and finds B (51), then A (50) below it. As 50 is already on the way
    // down, the walk stops there instead of listing B again.
    ASSERT_EQ (underA.size(), 1);
    EXPECT_EQ (underA[0].getProperty ("name", {}).toString(), "B");
    const auto underB = underA[0].getProperty ("content", {});
    ASSERT_EQ (underB.size(), 1);
    EXPECT_EQ (underB[0].getProperty ("name", {}).toString(), "A");
    EXPECT_TRUE (underB[0].getProperty ("content", 1).isVoid());

    // The starting folder counts as visited too: C appears once as its own child, and that entry
    // has no content.
    const auto underC = db->getSubTree (52);
    ASSERT_EQ (underC.size(), 1);
    EXPECT_TRUE (underC[0].getProperty ("content", 1).isVoid());
}

TEST_F (OfflineLibrary, AddingAStoredPathAgainGivesANewIdAndLeavesTheOldTagLinks)
{
    const int first = addOffline ("Snare's.wav", "file", drums);
    auto* stored = offlineNode (first, "Snare's.wav", "file", drums);
    KVMediaLibTag tag (9, "genre", "Funk", 1);
    db->bindTagOffline (stored, &tag);

    // The same path replaces the old row instead of adding a second one, and the new row gets a
    // higher id. The tag link was written for the first id and does not move along.
    const int second = addOffline ("Snare's.wav", "file", drums);
    EXPECT_GT (second, first);
    EXPECT_EQ (rows ("SELECT id FROM MEDIA_OFFLINE"), (Rows { { std::to_string (second) } }));
    EXPECT_EQ (rows ("SELECT tagID, itemID, local FROM MEDIATAGS_OFFLINE"), (Rows { { "9", std::to_string (first), "1" } }));
    EXPECT_TRUE (db->getOfflineTagsForItem (second, true).isVoid());
    EXPECT_EQ (db->getOfflineTagsForItem (first, true), juce::var (juce::Array<juce::var> { "9" }));
    // The flag is part of the key: the link was stored for a local item, so asking for a server
    // item with the same number finds nothing.
    EXPECT_TRUE (db->getOfflineTagsForItem (first, false).isVoid());

    // Unbinding removes exactly the row that binding wrote; the path keeps its apostrophe.
    EXPECT_EQ (db->getOfflineTags().at (0).at ("path").toString(), stored->getPath());
    db->unbindTagOffline (stored, &tag);
    EXPECT_TRUE (rows ("SELECT * FROM MEDIATAGS_OFFLINE").empty());
}

TEST_F (OfflineLibrary, MovingFavouringAndDeletingFindTheirRow)
{
    KVMediaLibFile* folder = nullptr;
    const int folderId = addOffline ("Take's", "folder", drums, &folder);
    const int fileId = addOffline ("Hat 'open'.wav", "file", drums);
    auto* file = offlineNode (fileId, "Hat 'open'.wav", "file", drums);
    auto* storedFolder = offlineNode (folderId, "Take's", "folder", drums);

    // Moving into an offline folder has to write both the folder's local id and localParent 1. The
    // move back to Drums below must reset the flag to 0 along with id 12, or the file would be
    // looked for under an offline folder 12.
    db->moveOfflineFile (file, storedFolder);
    db->favOfflineFile (file, false);
    EXPECT_EQ (rows ("SELECT parentId, localParent, faved FROM MEDIA_OFFLINE WHERE id=" + std::to_string (fileId)),
               (Rows { { std::to_string (folderId), "1", "0" } }));

    db->moveOfflineFile (file, drums);
    EXPECT_EQ (rows ("SELECT parentId, localParent FROM MEDIA_OFFLINE WHERE id=" + std::to_string (fileId)), (Rows { { "12", "0" } }));

    // Deleting goes by the path, which the moved node still names.
    db->deleteOfflineFile (file);
    EXPECT_EQ (rows ("SELECT name FROM MEDIA_OFFLINE"), (Rows { { "Take's" } }));
}

TEST_F (OfflineLibrary, LocalPathsRoundTripAndAnEmptyTableLeavesTheMapAsItWas)
{
    DBWrapper::LocalPathMap paths;
    // This entry has no row in the table. It has to survive both calls, since getMediaLocalPath
    // adds to the map it is given and does not clear it.
    paths[99]["kept"] = "/kept";
    db->getMediaLocalPath (paths);
    ASSERT_EQ (paths.size(), 1u);

    // A recorded place is keyed by folder id and file name together. Folder 13 can hold the same
    // name as folder 12, while the last call below repeats 12 with that name and overwrites the
    // first. Four calls thus leave three rows.
    db->insertLocalPath (12, "Rock 'n' Roll.wav", "/home/jdoe/Music/Rock 'n' Roll.wav");
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break after \xaf, the c of "code" would be read as part of it.
    const auto unicodeName = juce::String (juce::CharPointer_UTF8 ("\xc3\x9c" "n\xc3\xaf" "code.wav"));
    db->insertLocalPath (12, unicodeName, "/home/jdoe/" + unicodeName);
    db->insertLocalPath (13, "Rock 'n' Roll.wav", "/elsewhere/Rock 'n' Roll.wav");
    db->insertLocalPath (12, "Rock 'n' Roll.wav", "/home/jdoe/Music/Rock 'n' Roll (2).wav");  // replaces

    db->getMediaLocalPath (paths);
    EXPECT_EQ (paths[12]["Rock 'n' Roll.wav"], "/home/jdoe/Music/Rock 'n' Roll (2).wav");
    EXPECT_EQ (paths[12][unicodeName.toStdString()], "/home/jdoe/" + unicodeName);
    EXPECT_EQ (paths[13]["Rock 'n' Roll.wav"], "/elsewhere/Rock 'n' Roll.wav");
    EXPECT_EQ (paths[99]["kept"], "/kept");

    // The row is found by its path alone, without folder or name, which takes the three rows down
    // to two.
    db->deleteLocalPath (juce::File ("/elsewhere/Rock 'n' Roll.wav"));
    EXPECT_EQ (rows ("SELECT COUNT(*) FROM MEDIALOCALPATH"), (Rows { { "2" } }));

    // The service reads the recorded places and the offline roots when it starts.
    addOffline ("Offline 'one'.wav", "file", drums);
    // The instance is dropped only after the rows are written, so that the next getInstance()
    // builds a new one that reads them.
    MediaLibManager::deleteInstance();
    auto* service = MediaLibManager::getInstance();
    EXPECT_EQ (service->getLocalPath (12, "Rock 'n' Roll.wav"), "/home/jdoe/Music/Rock 'n' Roll (2).wav");
    EXPECT_EQ (service->getLocalPath (12, "unknown.wav"), "");
    const auto offline = service->getOfflineSubFiles (12);
    ASSERT_EQ (offline.size(), 1);
    EXPECT_EQ (offline[0].getProperty ("name", {}).toString(), "Offline 'one'.wav");
}

TEST_F (OfflineLibrary, AKnownPathIsOneOfTheThreeTables)
{
    // Each path is in just one table, so leaving any of the three out of the lookup fails a case.
    // The doubled apostrophe is SQL's way of writing one inside a literal. Nothing is created on
    // disk: the answer comes from the tables.
    exec ("INSERT INTO MEDIALOCALPATH VALUES (12, 'a', '/only/local''s path');"
          "INSERT INTO MEDIA_OFFLINE VALUES (1, '/only/offline', 'b', 'file', 1, 0, NULL, 0, 0, 12, 0);"
          "INSERT INTO MEDIA VALUES (7, '/only/media', 'c', 'file', 1, 0, '', 0, 0);");

    const std::pair<const char*, bool> cases[] = {
        { "/only/local's path", true }, { "/only/offline", true }, { "/only/media", true }, { "/nowhere", false },
    };

    for (const auto& [path, known] : cases)
        EXPECT_EQ (db->isFileExist (juce::File (path)), known) << path;
}

TEST_F (OfflineLibrary, ThePathOfAnItemMirroredOnlyUnderALocalIdNamesNoNode)
{
    // MEDIA holds the same path twice, under the ids -1005 and 0 and for two owners. There is no
    // node for either id, so a path that is in the table can still give null.
    exec ("INSERT INTO MEDIA VALUES (-1005, '/lib/Kick''s.wav', 'Kick''s.wav', 'file', 1, 0, '', 0, 0);"
          "INSERT INTO MEDIA VALUES (0, '/lib/Kick''s.wav', 'Kick''s.wav', 'file', 2, 0, '', 0, 0);");

    EXPECT_EQ (db->fileAtLocalPath ("/lib/Kick's.wav", false), nullptr);
    EXPECT_EQ (db->fileAtLocalPath ("/lib/Kick's.wav", true), nullptr);   // no node with that id
    // A path that is not stored gives null as well, so a caller cannot tell the two cases apart by
    // the result.
    EXPECT_EQ (db->fileAtLocalPath ("/lib/none.wav", true), nullptr);
}

} // namespace DBWrapperOfflineTestFile
