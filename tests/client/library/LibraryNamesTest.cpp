// Names of library items from the server, set against the library folder: whatever the
// server calls an item, the item's place on disk lies inside the library folder or nowhere.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "platform/KVPathNames.h"
#include "support/client/ClientSession.h"
#include "support/client/RawDb.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LibraryNamesTestFile
{

namespace
{
    juce::var item (const juce::String& name, const juce::String& type, juce::Array<juce::var> content = {}, int id = 0)
    {
        static int nextId = 100;
        auto* object = new juce::DynamicObject();
        object->setProperty ("id", id != 0 ? id : ++nextId);
        object->setProperty ("type", type);
        object->setProperty ("name", name);
        object->setProperty ("content", content);
        return juce::var (object);
    }

    /** The hostile names: ways out of a folder on Linux, and names no file system stores. */
    juce::StringArray hostileNames()
    {
        const auto parsedNul = juce::JSON::parse (R"({"n":"a\u0000b"})").getProperty ("n", {}).toString();
        return { "~", "~root", "~/x", "..", ".", "a/b", "/etc/x", "", parsedNul, "a\nb",
                 juce::String::repeatedString ("n", 300), "..\\x" };
    }

    /** Legal names that only look like paths: U+2215 and U+FF0F are no separators. */
    juce::StringArray lookAlikeNames()
    {
        return { "a" + juce::String::charToString ((juce::juce_wchar) 0x2215) + "b",
                 juce::String::charToString ((juce::juce_wchar) 0xff0f) + "etc"
                     + juce::String::charToString ((juce::juce_wchar) 0xff0f) + "x" };
    }

    struct LibraryNames : public ::testing::Test
    {
        void SetUp() override
        {
            ASSERT_TRUE (session.logIn ("jdoe", 1));
            location = MediaLibManager::getInstance()->getMediaLibLocation();
            ASSERT_NE (location, juce::File());
        }

        /** Builds the tree and gives it to the service, which frees it. */
        KVMediaLibFile* build (juce::var json)
        {
            auto* root = new KVMediaLibFile (json, nullptr, nullptr);
            auto roots = MediaLibManager::getInstance()->getMediaLib (true, true);
            roots.add (root);
            MediaLibManager::getInstance()->setRoots (roots);
            return root;
        }

        static void visit (KVMediaLibFile* node, const std::function<void (KVMediaLibFile*)>& f)
        {
            f (node);
            for (auto* child : node->getItemContent())
                visit (child, f);
        }

        /** The trees in which the name stands at every place a name becomes a path: a root, a
            folder of the library, a user folder, an instrument and the content of one. */
        std::vector<KVMediaLibFile*> treesNaming (const juce::String& name)
        {
            const auto wav = [] { return item ("x.wav", "file"); };
            return {
                build (item (name, "folder", { wav() })),
                build (item ("Kits", "folder", { item (name, "folder", { wav() }), item (name, "file") })),
                build (item ("User", "folder", { item (name, "folder", { wav() }),
                                                 item ("Instruments", "folder", { item (name + ".sound", "file", { wav() }) }) })),
                build (item ("Loops", "folder", { item ("p.sound", "file", { item (name, "file") }) })),
            };
        }

        kvtest::ClientSession session;
        juce::File location;
    };
}

TEST_F (LibraryNames, EveryItemLiesInsideTheLibraryFolderOrNowhere)
{
    for (const auto& name : hostileNames())
    {
        for (auto* tree : treesNaming (name))
        {
            visit (tree, [&] (KVMediaLibFile* node)
            {
                const auto file = node->GetItemAsFile (false);
                EXPECT_TRUE (file == juce::File() || isInside (location, file))
                    << "name " << name.quoted() << " maps item " << node->getName (false).quoted() << " to " << file.getFullPathName();

                // An item whose own name is hostile has no place at all.
                if (node->getName (false) == name)
                    EXPECT_EQ (file, juce::File()) << name.quoted();
            });
        }
    }

    // Nothing came into being in the home folder.
    EXPECT_FALSE (session.home().getChildFile ("x.wav").exists());
}

TEST_F (LibraryNames, LookAlikeSlashesAreFileNamesInTheirOwnFolder)
{
    const auto kits = childOf (location, "Kits");

    for (const auto& name : lookAlikeNames())
    {
        auto* tree = build (item ("Kits", "folder", { item (name, "folder", { item ("x.wav", "file") }) }));
        auto* folder = tree->getItemContent()[0];
        ASSERT_NE (folder, nullptr);

        const auto place = folder->GetItemAsFile (false);
        EXPECT_EQ (place.getParentDirectory(), kits) << name;
        EXPECT_EQ (place.getFileName(), name);
        EXPECT_EQ (folder->getItemContent()[0]->GetItemAsFile (false), childOf (place, "x.wav"));

        // On disk the folder is one entry of "Kits".
        ASSERT_TRUE (place.createDirectory());
        EXPECT_EQ (kits.findChildFiles (juce::File::findDirectories, false, "*"), juce::Array<juce::File> { place });
        ASSERT_TRUE (place.deleteRecursively());
    }
}

TEST_F (LibraryNames, ARecordedPathIsTakenOnlyFromTheRoot)
{
    {
        kvtest::RawDb db (kvtest::ClientSession::userDatabase());
        ASSERT_EQ (db.exec ("INSERT INTO MEDIALOCALPATH (parentId, name, path) VALUES (7, 'a.wav', '~/a.wav'),"
                            " (7, 'b.wav', '~root/b.wav'), (7, 'c.wav', '/elsewhere/c.wav');"), SQLITE_OK);
    }

    // The recorded paths are read when the service starts.
    MediaLibManager::deleteInstance();

    auto* tree = build (item ("Kits", "folder", { item ("a.wav", "file"), item ("b.wav", "file"), item ("c.wav", "file") }, 7));
    const auto kits = childOf (location, "Kits");
    auto& content = tree->getItemContent();
    ASSERT_EQ (content.size(), 3);

    EXPECT_EQ (content[0]->GetItemAsFile (false), childOf (kits, "a.wav"));
    EXPECT_EQ (content[1]->GetItemAsFile (false), childOf (kits, "b.wav"));
    EXPECT_EQ (content[2]->GetItemAsFile (false), juce::File ("/elsewhere/c.wav"));
    EXPECT_EQ (content[2]->getDefaultPath(), childOf (kits, "c.wav").getFullPathName());
}

} // namespace LibraryNamesTestFile
