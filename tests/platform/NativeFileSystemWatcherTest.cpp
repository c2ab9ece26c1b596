#include "platform/NativeFileSystemWatcher.h"
#include "support/KVTestUtils.h"
#include "support/RawNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace NativeFileSystemWatcherTestFile
{

namespace
{
    /** A watch over a fresh folder, with every changed path it told kept. */
    struct Watched : public ::testing::Test
    {
        Watched()
        {
            native().setBatchHandler ([this] (const juce::StringArray& paths) { seen.addArray (paths); });
            root.createDirectory();
        }

        ~Watched() override { NativeFileSystemWatcher::deleteInstance(); }

        static NativeFileSystemWatcher& native() { return *NativeFileSystemWatcher::getInstance(); }

        ::testing::AssertionResult told (const juce::File& file, int timeoutMs = 5000)
        {
            if (kvtest::pumpUntil ([&] { return seen.contains (file.getFullPathName()); }, timeoutMs))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << file.getFullPathName() << " not told; told: " << seen.joinIntoString (", ");
        }

        static void write (const juce::File& file, const juce::String& text)
        {
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithText (text));
        }

        kvtest::TempFolder temp;
        juce::File root = temp / "Song";
        juce::StringArray seen;
    };
}

TEST_F (Watched, FoldersMadeAfterTheStartAreWatchedAtAnyDepth)
{
    write (root.getChildFile ("old/take.wav"), "take");
    native().update ({ root.getFullPathName() });
    EXPECT_EQ (native().getNumWatchedFolders(), 2);

    // A file two folders down, in folders made after the watch started, written at once.
    const auto take = root.getChildFile ("interchange/Song/audiofiles/take 2.wav");
    write (take, "take 2");
    EXPECT_TRUE (told (take));
    EXPECT_TRUE (told (root.getChildFile ("interchange")));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return native().getNumWatchedFolders() == 5; }))
        << native().getNumWatchedFolders();

    // Now watched: a later change there is told too, and one in the folder that was there.
    seen.clear();
    write (root.getChildFile ("interchange/Song/audiofiles/take 3.wav"), "take 3");
    write (root.getChildFile ("old/take.wav"), "changed");
    EXPECT_TRUE (told (root.getChildFile ("interchange/Song/audiofiles/take 3.wav")));
    EXPECT_TRUE (told (root.getChildFile ("old/take.wav")));
}

// A name that is not UTF-8 (a Latin-1 take copied from an older disk) is passed over: never
// told as a path that names another file, never watched as a folder; what follows is told.
TEST_F (Watched, NamesThatAreNotUtf8ArePassedOverAndTheRestIsTold)
{
    native().update ({ root.getFullPathName() });
    ASSERT_EQ (native().getNumWatchedFolders(), 1);

    ASSERT_TRUE (kvtest::writeRawNamed (root, kvtest::latin1TakeName()));
    ASSERT_TRUE (kvtest::makeRawNamedFolder (root, "Caf\xe9"));
    // Written in place: the framework's writing would tell its temporary file too.
    const auto after = root.getChildFile ("after.wav");
    ASSERT_TRUE (kvtest::writeRawNamed (root, "after.wav"));
    EXPECT_TRUE (told (after));
    kvtest::pumpFor (200);

    for (const auto& path : seen)
        EXPECT_TRUE (juce::File (path).exists()) << "told a path that names nothing: " << path;
    EXPECT_EQ (native().getNumWatchedFolders(), 1);
}

TEST_F (Watched, TheNumberOfWatchesFollowsTheFoldersThatAreThere)
{
    const auto away = temp / "Elsewhere";
    ASSERT_TRUE (away.createDirectory());
    native().update ({ root.getFullPathName() });
    ASSERT_EQ (native().getNumWatchedFolders(), 1);

    // Folders made and removed, again and again: the watches go with them.
    for (int round = 0; round < 5; ++round)
    {
        for (int i = 0; i < 10; ++i)
            write (root.getChildFile ("takes " + juce::String (i) + "/a/b.wav"), "b");
        ASSERT_TRUE (kvtest::pumpUntil ([] { return native().getNumWatchedFolders() == 21; }))
            << "round " << round << ": " << native().getNumWatchedFolders();

        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE (root.getChildFile ("takes " + juce::String (i)).deleteRecursively());
        ASSERT_TRUE (kvtest::pumpUntil ([] { return native().getNumWatchedFolders() == 1; }))
            << "round " << round << ": " << native().getNumWatchedFolders();
    }

    // Renamed inside: still watched, under its new name.
    write (root.getChildFile ("Mix/v1/mix.wav"), "mix");
    ASSERT_TRUE (kvtest::pumpUntil ([] { return native().getNumWatchedFolders() == 3; }));
    ASSERT_TRUE (root.getChildFile ("Mix").moveFileTo (root.getChildFile ("Final mix")));
    ASSERT_TRUE (told (root.getChildFile ("Final mix")));
    seen.clear();
    write (root.getChildFile ("Final mix/v1/mix 2.wav"), "mix 2");
    EXPECT_TRUE (told (root.getChildFile ("Final mix/v1/mix 2.wav")));
    EXPECT_EQ (native().getNumWatchedFolders(), 3);

    // Moved away: no longer watched, and its changes are not told under its old name.
    seen.clear();
    ASSERT_TRUE (root.getChildFile ("Final mix").moveFileTo (away.getChildFile ("Final mix")));
    ASSERT_TRUE (told (root.getChildFile ("Final mix")));
    EXPECT_EQ (native().getNumWatchedFolders(), 1);
    seen.clear();
    write (away.getChildFile ("Final mix/v1/mix 3.wav"), "mix 3");
    write (root.getChildFile ("marker.txt"), "after");
    ASSERT_TRUE (told (root.getChildFile ("marker.txt")));
    for (const auto& path : seen)
        EXPECT_FALSE (path.contains ("Final mix")) << path;
}

TEST_F (Watched, RootsInsideEachOtherShareTheirWatches)
{
    write (root.getChildFile ("Song/audiofiles/take.wav"), "take");
    native().update ({ root.getChildFile ("Song").getFullPathName(), root.getFullPathName() });
    EXPECT_EQ (native().getNumWatchedFolders(), 3);

    // Each change is told once.
    const auto take = root.getChildFile ("Song/audiofiles/take 2.wav");
    write (take, "take 2");
    ASSERT_TRUE (told (take));
    kvtest::pumpFor (100);
    int times = 0;
    for (const auto& path : seen)
        times += path == take.getFullPathName() ? 1 : 0;
    EXPECT_EQ (times, 1) << seen.joinIntoString (", ");
}

TEST_F (Watched, NothingChangedInAFolderThatStaysIsMissedWhileTheWatchedFoldersChange)
{
    write (root.getChildFile ("Audio/take.wav"), "take");
    const auto library = temp / "Library";
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE (library.getChildFile ("pack " + juce::String (i) + "/kicks").createDirectory());
    native().update ({ root.getFullPathName() });

    // A change read by the watch but not yet handed on when another folder joins.
    const auto before = root.getChildFile ("Audio/before.wav");
    write (before, "before");
    juce::Thread::sleep (300);
    native().update ({ root.getFullPathName(), library.getFullPathName() });
    EXPECT_TRUE (told (before));

    // Files written all the while the watched folders change back and forth.
    std::atomic<bool> changing { true };
    juce::StringArray written;
    std::thread writer ([&]
    {
        for (int i = 0; changing.load() || i < 20; ++i)
        {
            const auto file = root.getChildFile ("Audio/during " + juce::String (i) + ".wav");
            if (! file.replaceWithText ("during"))
                return;
            written.add (file.getFullPathName());
            juce::Thread::sleep (2);
        }
    });
    for (int round = 0; round < 6; ++round)
        native().update (round % 2 == 0 ? juce::StringArray { root.getFullPathName() }
                                        : juce::StringArray { library.getFullPathName(), root.getFullPathName() });
    changing = false;
    writer.join();

    ASSERT_GE (written.size(), 20);
    kvtest::pumpUntil ([&] { for (const auto& path : written) if (! seen.contains (path)) return false; return true; });
    for (const auto& path : written)
        EXPECT_TRUE (seen.contains (path)) << path << " not told";
}

TEST_F (Watched, AFolderNoLongerWatchedTellsNothingMoreAndAMissingOneIsWatchedOnceItIsThere)
{
    const auto library = temp / "Library";
    const auto later = temp / "Dropbox";
    write (library.getChildFile ("kicks/kick.wav"), "kick");
    write (root.getChildFile ("Audio/take.wav"), "take");
    native().update ({ root.getFullPathName(), library.getFullPathName(), later.getFullPathName() });
    EXPECT_EQ (native().getNumWatchedFolders(), 4);

    // The library leaves the watch with a change of its still on the way: it is not told,
    // nor is a later one, while the song folder goes on.
    write (library.getChildFile ("kicks/kick 2.wav"), "kick 2");
    juce::Thread::sleep (300);
    native().update ({ root.getFullPathName(), later.getFullPathName() });
    EXPECT_EQ (native().getNumWatchedFolders(), 2);
    write (library.getChildFile ("kicks/kick 3.wav"), "kick 3");
    const auto marker = root.getChildFile ("Audio/marker.wav");
    write (marker, "marker");
    ASSERT_TRUE (told (marker));
    kvtest::pumpFor (200);
    for (const auto& path : seen)
        EXPECT_FALSE (path.startsWith (library.getFullPathName())) << path;

    // The folder that was missing is watched by the next update that finds it.
    write (later.getChildFile ("shared/loop.wav"), "loop");
    native().update ({ root.getFullPathName(), later.getFullPathName() });
    EXPECT_EQ (native().getNumWatchedFolders(), 4);
    const auto loop = later.getChildFile ("shared/loop 2.wav");
    write (loop, "loop 2");
    EXPECT_TRUE (told (loop));
}

} // namespace NativeFileSystemWatcherTestFile
