/*
 * Checks how library items built from JSON map to files, ids, names and tags, and how playable
 * entries and thumbnails copy. The two fixtures parse JSON text into KVMediaLibFile trees, keep
 * them alive for the length of a test, and compare what the getters report. Tags take a longer
 * path: a scripted server reply is fetched by the MediaLibManager singleton, and items then find
 * their tag ids in its list, so the fetch has to come before the lookups. The tests without a
 * fixture cover the service before a login and the two plain record types.
 */
#include "client/library/KVMediaLibFile.h"
#include "common/preview/KVPrelistenEntity.h"
#include "client/library/KVThumbnailInterface.h"
#include "client/library/MediaLibManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/model/records/KVUser.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVMediaLibFileTestFile
{

namespace
{
    // Library trees of a logged-in user, whose library lies in ~/Korvanthell/Sound library.
    struct LibraryTree : public ::testing::Test
    {
        void SetUp() override
        {
            // A fatal failure in SetUp makes the framework skip the test body, so no test runs
            // against a session without a user. The location is taken after the login because it
            // lies in that user's product folder.
            ASSERT_TRUE (session.logIn ("jdoe", 1));
            location = session.productFolder().getChildFile ("Sound library");
        }

        // Parses one JSON text into a root item, with its whole subtree, and returns a pointer
        // that stays good until the fixture goes: a growing vector moves the owning pointers, not
        // the items. The root belongs to "nodes" and everything below it to "children", so no item
        // has two owners.
        KVMediaLibFile* build (const std::string& json, KVMediaLibFile* parent = nullptr)
        {
            auto object = juce::JSON::parse (json);
            nodes.push_back (std::make_unique<KVMediaLibFile> (object, parent, nullptr));
            collect (nodes.back().get());
            return nodes.back().get();
        }

        // Children are not owned by their parent: the test frees them.
        void collect (KVMediaLibFile* node)
        {
            // Goes depth first, so an item's descendants are taken into the list before the item
            // itself. For the Instruments folder below, 61 to 63 come before 60.
            for (auto* child : node->getItemContent())
            {
                collect (child);
                children.emplace_back (child);
            }
        }

        // Compares with the name the item reports, which can differ from the one in the JSON:
        // "channel_presets" is found as "Channel Presets". Gives the first match among the direct
        // children, or null.
        static KVMediaLibFile* child (KVMediaLibFile* parent, const juce::String& name)
        {
            for (auto* c : parent->getItemContent())
                if (c->getName (false) == name)
                    return c;
            return nullptr;
        }

        // Members are destroyed in reverse order, so the children go first, then the roots, and
        // the session last. Items therefore go away while the session still stands; keep it
        // declared first.
        kvtest::ClientSession session;
        juce::File location;
        std::vector<std::unique_ptr<KVMediaLibFile>> nodes;
        std::vector<std::unique_ptr<KVMediaLibFile>> children;
    };
}

TEST_F (LibraryTree, ItemsMapToTheirPlacesInTheLibraryFolder)
{
    // The folders under "User" cover the special cases: two names that are rewritten, "Personal"
    // and "Plugins" with rules of their own, and instruments whose samples are their children.
    auto* user = build (R"({"id":1,"type":"folder","name":"User","content":[
        {"id":2,"type":"folder","name":"channel_presets","content":[{"id":20,"type":"file","name":"Bus.preset"}]},
        {"id":3,"type":"folder","name":"plugin_presets"},
        {"id":4,"type":"folder","name":"Personal"},
        {"id":5,"type":"folder","name":"Plugins"},
        {"id":6,"type":"folder","name":"Instruments","content":[
            {"id":60,"type":"file","name":"Piano.sound","content":[
                {"id":61,"type":"file","name":"C4.aif"},{"id":62,"type":"file","name":"Piano-Soft.ogg"},{"id":63,"type":"file","name":"Piano-Hard.wav"}]},
            {"id":64,"type":"file","name":"Organ.sound","content":[{"id":65,"type":"file","name":"a.aif"}]}]}]})");
    auto* factory = build (R"({"id":7,"type":"folder","name":"Factory","factory_lib":true})");
    auto* other = build (R"({"id":8,"type":"folder","name":"Shared with me"})");

    // The user's own root does not appear on disk as "User": it stands for this folder, and
    // Factory lies inside it. Another root, such as "Shared with me", lies beside it under its own
    // name.
    const auto mine = location.getChildFile ("Korvanthell");
    EXPECT_EQ (user->GetItemAsFile (false), mine);
    EXPECT_EQ (factory->GetItemAsFile (false), mine.getChildFile ("Factory"));
    EXPECT_TRUE (factory->isFactory());
    EXPECT_EQ (other->GetItemAsFile (false), location.getChildFile ("Shared with me"));

    auto* channel = child (user, "Channel Presets");
    ASSERT_NE (channel, nullptr);
    EXPECT_EQ (channel->GetItemAsFile (false), mine.getChildFile ("Channel Presets"));
    EXPECT_EQ (child (channel, "Bus.preset")->GetItemAsFile (false), mine.getChildFile ("Channel Presets/Bus.preset"));
    EXPECT_EQ (child (user, "Plugin Presets")->GetItemAsFile (false), mine.getChildFile ("Plugin Presets"));
    // Although a child of "User" in the tree, Personal lies directly in the location, next to the
    // user's folder. Plugins has no place on disk, which is told by an empty File.
    EXPECT_EQ (child (user, "Personal")->GetItemAsFile (false), location.getChildFile ("Personal"));
    EXPECT_EQ (child (user, "Plugins")->GetItemAsFile (false), juce::File());

    // Every instrument lies in a folder of its own name; its samples lie beside it.
    auto* piano = child (child (user, "Instruments"), "Piano.sound");
    ASSERT_NE (piano, nullptr);
    EXPECT_EQ (piano->GetItemAsFile (false), mine.getChildFile ("Instruments/Piano/Piano.sound"));
    EXPECT_EQ (child (piano, "C4.aif")->GetItemAsFile (false), mine.getChildFile ("Instruments/Piano/C4.aif"));

    // The first ".wav" or ".ogg" child is the preview.
    EXPECT_EQ (piano->getPreviewFile(), mine.getChildFile ("Instruments/Piano/Piano-Soft.ogg"));
    // C4.aif (61) comes first but has neither ending, so the choice falls on 62, ahead of 63 by
    // order alone. Organ has just an .aif and answers -1.
    EXPECT_EQ (piano->getPreviewFileId(), 62);
    EXPECT_EQ (child (child (user, "Instruments"), "Organ.sound")->getPreviewFileId(), -1);

    // The library folder and its reverbs folder exist once the location was asked for.
    EXPECT_TRUE (mine.getChildFile ("Reverbs").isDirectory());
}

TEST_F (LibraryTree, ReadsItsKeysWithDefaultsAndOfflineItemsHaveNegativeIds)
{
    // A missing name or type reads as one space, not as an empty string. The plug-in data comes
    // back as JSON text, hence the quotes around its space.
    auto* bare = build ("{}");
    EXPECT_EQ (bare->getName (false), " ");
    EXPECT_EQ (bare->getID(), 0);
    EXPECT_FALSE (bare->isOffline());
    EXPECT_EQ (bare->getType(), " ");
    EXPECT_EQ (bare->getPluginData(), "\" \"");
    EXPECT_EQ (bare->getUser(), nullptr);

    // Values arrive in mixed forms: rating and tempo as strings, "shared" as a number, and a size
    // beyond 32 bits, which must not be cut on the way.
    auto* offline = build (R"({"id":5,"type":"file","name":"Take 'one'.wav","local":true,"rating":"3.5","tempo":"96",
                               "size":5000000000,"shared":1,"favourite":true,"owner":1,"created":"2016-01-05","hash":"cafe"})");
    EXPECT_TRUE (offline->isOffline());
    // An offline id is -1000 minus the local one: 5 gives -1005, while getOfflineID() gives back
    // the 5. This keeps local items apart from server ids, and from the -1 and -1000 checked
    // below.
    EXPECT_EQ (offline->getID(), -1005);
    EXPECT_EQ (offline->getOfflineID(), 5);
    EXPECT_EQ (offline->getFileState(), KVMediaLibFile::offline);
    EXPECT_FLOAT_EQ (offline->getRating(), 3.5f);
    EXPECT_EQ (offline->getTempo(), 96);
    EXPECT_EQ (offline->getSize(), 5000000000LL);
    EXPECT_TRUE (offline->isShared());
    EXPECT_TRUE (offline->isFaved());
    // Owner 1 is the number given to logIn in SetUp, so the item's user is the very object the
    // user manager holds for the logged-in person.
    EXPECT_EQ (offline->getUser(), UserInfoManager::getInstance()->GetSelf());
    EXPECT_EQ (offline->getCreatedTime(), "2016-01-05");
    EXPECT_EQ (offline->getHash(), "cafe");
    // Passing true doubles each single quote, and GetItemAsFile (true) carries the doubled form
    // into the path.
    EXPECT_EQ (offline->getName (true), "Take ''one''.wav");
    EXPECT_EQ (offline->GetItemAsFile (true).getFullPathName(), location.getChildFile ("Take ''one''.wav").getFullPathName());

    // Valid JSON that is no object still has to give a usable item, with id 0 and no children.
    for (auto* json : { "[1,2]", "7", "null" })
    {
        auto* odd = build (json);
        EXPECT_EQ (odd->getID(), 0) << json;
        EXPECT_TRUE (odd->getItemContent().isEmpty()) << json;
    }

    EXPECT_EQ (KVMediaLibFile::favoritesFile->getID(), -1000);
    EXPECT_EQ (KVMediaLibFile::favoritesFile->getName (false), "Favorites");
    EXPECT_EQ (KVMediaLibFile (false).getID(), -1);
}

// A name counts as a place when it is one plain path component. Separators, ".." and absolute
// paths give an empty File instead, since getChildFile would resolve them to somewhere outside the
// library folder.
TEST_F (LibraryTree, NamesThatAreNoPlainPathComponentNameNoPlaceOnDisk)
{
    auto* root = build (R"({"id":1,"type":"folder","name":"Kits","content":[
        {"id":2,"type":"file","name":"../../../.bashrc"},
        {"id":3,"type":"folder","name":"..","content":[{"id":4,"type":"file","name":"inside.wav"}]},
        {"id":5,"type":"file","name":"fine.wav"}]})");
    auto* escaping = build (R"({"id":9,"type":"folder","name":"/etc"})");

    EXPECT_EQ (child (root, "../../../.bashrc")->GetItemAsFile (false), juce::File());
    auto* dots = child (root, "..");
    EXPECT_EQ (dots->GetItemAsFile (false), juce::File());
    // "inside.wav" is a plain name itself, but its parent has no place, so it has none either. The
    // refusal passes down the tree, while the sibling "fine.wav" is untouched.
    EXPECT_EQ (child (dots, "inside.wav")->GetItemAsFile (false), juce::File());
    EXPECT_EQ (child (root, "fine.wav")->GetItemAsFile (false), location.getChildFile ("Kits/fine.wav"));
    EXPECT_EQ (escaping->GetItemAsFile (false), juce::File());
}

TEST_F (LibraryTree, ServiceListsTheTagsOfTheServerAndLeavesUnknownIdsNull)
{
    session.service.on ("GET", "/api/media/tags", FakeReply::json (R"([{"id":1,"type":"genre","value":"rock","user_id":1}])"));
    MediaLibManager::getInstance()->syncTagsWithServer();

    // Each id keeps its position: 2 is not in the list and leaves a null entry, so callers must
    // check before use. The string "1" is read as the number 1 and leads to the same tag object as
    // the first entry.
    auto* item = build (R"({"id":1,"type":"file","name":"a.wav","tags":[1,2,"1"]})");
    ASSERT_EQ (item->getTags().size(), 3);
    EXPECT_EQ (item->getTags()[0]->getValue(), "rock");
    EXPECT_EQ (item->getTags()[1], nullptr);
    EXPECT_EQ (item->getTags()[2], item->getTags()[0]);

    // A failed fetch leaves the list as it was.
    session.service.on ("GET", "/api/media/tags", FakeReply::withStatus (500));
    MediaLibManager::getInstance()->syncTagsWithServer();
    EXPECT_EQ (MediaLibManager::getInstance()->accessTags().size(), 1);
}

TEST (MediaLibService, WithoutALoginThereIsNoLibraryFolderAndNoDatabase)
{
    // A session of its own, without logIn; the LibraryTree fixture would log a user in.
    kvtest::ClientSession session;
    auto* service = MediaLibManager::getInstance();
    EXPECT_EQ (service->getMediaLibLocation(), juce::File());
    EXPECT_EQ (service->getDatabase()->getConnection(), nullptr);
    EXPECT_TRUE (service->getMediaLib (true, true).isEmpty());
    EXPECT_TRUE (service->getMediaLib (false, true).isEmpty());
    EXPECT_EQ (service->getLocalPath (1, "x"), "");
    EXPECT_TRUE (service->getOfflineSubFiles (1).isVoid());
    EXPECT_EQ (IMediaLibManager::GetManager(), service);
}

TEST (PlayableEntry, CopiesLeaveThePrePlayActionBehindAndCheckTheirSource)
{
    struct Entry : public KVPrelistenEntity
    {
        // Every call installs a fresh action, and reset deletes the one before it.
        void set (const juce::String& url, const juce::File& f)
        {
            prelistenUrl = url;
            file = f;
            action.reset (new KVPrelistenEntityPredplayingAction { "http://api/media/5", "name", "url" });
        }
    };

    kvtest::TempFolder temp;
    Entry entry;
    EXPECT_FALSE (entry.checkEntity());

    // A blank URL does not count as a source, and the file is not there yet, so the check fails.
    // Either one is enough: next the file alone passes, then a URL whose file is missing.
    entry.set ("  ", temp / "preview.ogg");
    EXPECT_FALSE (entry.checkEntity());
    (temp / "preview.ogg").replaceWithText ("x");
    EXPECT_TRUE (entry.checkEntity());

    entry.set ("http://x/p.ogg", temp / "none.ogg");
    EXPECT_TRUE (entry.checkEntity());

    const Entry copy (entry);
    EXPECT_EQ (copy.getPrelistenURL(), "http://x/p.ogg");
    EXPECT_EQ (copy.getFile(), temp / "none.ogg");
    EXPECT_EQ (copy.getAction(), nullptr);
    EXPECT_NE (entry.getAction(), nullptr);
}

TEST (Thumbnail, TheSmallCopyIsFifteenPixelsHighAndCopiesCarryThePictures)
{
    struct Record : public KVThumbnailInterface {};

    Record record;
    record.setThumbnailURL ("http://img/1.png");
    EXPECT_FALSE (record.isThumbnailLoaded());
    EXPECT_FALSE (record.getLoadedThumbnail().isValid());

    record.imageLoaded (juce::Image (juce::Image::ARGB, 300, 200, true));
    EXPECT_TRUE (record.isThumbnailLoaded());
    // The width follows the picture's proportions: 300 * 15 / 200 = 22.5, which ends as 22.
    EXPECT_EQ (record.getLoadedThumbnail15().getWidth(), 22);
    EXPECT_EQ (record.getLoadedThumbnail15().getHeight(), 15);

    const Record copy (record);
    EXPECT_EQ (copy.getThumbnailURL(), "http://img/1.png");
    EXPECT_TRUE (copy.isThumbnailLoaded());
    EXPECT_EQ (copy.getLoadedThumbnail().getWidth(), 300);

    // An empty picture still counts as loaded, so isThumbnailLoaded() alone does not promise a
    // valid image. The old small copy must go along with the large one.
    record.setThumbnail ({});
    EXPECT_TRUE (record.isThumbnailLoaded());
    EXPECT_FALSE (record.getLoadedThumbnail15().isValid());
}

namespace
{
    // Library items carrying tags, resolved through the service's tag list from the server.
    struct TaggedItems : public ::testing::Test
    {
        void SetUp() override
        {
            session.service.on ("GET", "/api/media/tags", FakeReply::json (
                R"([{"id":1,"type":"genre","value":"rock","user_id":7},
                    {"id":2,"type":"mood","value":"dark","user_id":7},
                    {"id":3,"type":"genre","value":"jazz","user_id":7},
                    {"id":9,"type":"Tempo","value":"120","user_id":7}])"));
            MediaLibManager::getInstance()->syncTagsWithServer();
        }

        // The tags text is put into the JSON as it stands, so it must be a complete array such as
        // "[1,2]".
        KVMediaLibFile* item (const std::string& tags)
        {
            auto json = juce::JSON::parse ("{\"id\":1,\"type\":\"file\",\"name\":\"a.wav\",\"tags\":" + tags + "}");
            items.push_back (std::make_unique<KVMediaLibFile> (json, nullptr, nullptr));
            return items.back().get();
        }

        std::vector<juce::int64> common (juce::Array<KVMediaLibFile*> list)
        {
            // The result is held in a local while its ids are copied out. A vector keeps their
            // order, so the comparisons below check the order as well as the contents.
            const auto result = getCommonTagsForFiles (list);
            return { result->begin(), result->end() };
        }

        kvtest::ClientSession session;
        std::vector<std::unique_ptr<KVMediaLibFile>> items;
    };
}

TEST_F (TaggedItems, CommonTagsAreTheIntersectionInAscendingOrder)
{
    // The repeated 1 stays in the item's own tags, which count 4, but appears once in the common
    // ids: 1, 2, 3.
    auto* a = item ("[3,1,2,1]");
    auto* b = item ("[2,3]");
    auto* c = item ("[3,2,9,42]");   // 9 (a tempo) and 42 are unknown: null entries

    EXPECT_EQ (a->getTags().size(), 4);
    EXPECT_EQ (c->getTags()[2], nullptr);

    EXPECT_EQ (common ({}), std::vector<juce::int64> {});
    EXPECT_EQ (common ({ a }), (std::vector<juce::int64> { 1, 2, 3 }));
    EXPECT_EQ (common ({ a, b }), (std::vector<juce::int64> { 2, 3 }));
    // The null entries of c are passed over, leaving 2 and 3; a has 1, 2, 3 and b has 2, 3, so 2
    // and 3 remain. An item with no tags, or with unknown ones alone, leaves nothing in common.
    EXPECT_EQ (common ({ c, a, b }), (std::vector<juce::int64> { 2, 3 }));
    EXPECT_EQ (common ({ a, item ("[]") }), std::vector<juce::int64> {});
    EXPECT_EQ (common ({ item ("[42]") }), std::vector<juce::int64> {});
}

TEST_F (TaggedItems, TempoTagsAreNeverTakenIntoTheTagList)
{
    // Four tags were served and three are kept: id 9, of type "Tempo", is dropped during the sync,
    // so looking it up gives null.
    const auto tags = MediaLibManager::getInstance()->accessTags();
    ASSERT_EQ (tags.size(), 3);
    EXPECT_EQ (tags[0]->getValue(), "rock");
    EXPECT_EQ (MediaLibManager::getInstance()->accessTagByID (9), nullptr);
}

} // namespace KVMediaLibFileTestFile
