/*
 * Runs a pull through its stages on real temporary folders, with no network. A server list passes
 * PullPlan::checkServerList, prepare compares it with the local list and stages content, the test
 * writes the downloads itself, commit changes the target, and discard clears the staging folder.
 * The fixture holds the target, the backup folder and a fixed time. Most checks compare snapshots
 * of the file tree: planning must leave the target unchanged, and a commit must either finish or
 * leave it as it was.
 */
#include "client/projects/PullPlan.h"
#include "client/projects/PullStaging.h"
#include "client/projects/RevisionFileList.h"
#include "support/KVTestUtils.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <map>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PullPlanTestFile
{

namespace
{
    // The length counts UTF-8 bytes without the closing zero, so the digest equals that of a file
    // which write() filled with the same text.
    juce::String sha (const juce::String& text)
    {
        return juce::SHA256 (text.toRawUTF8(), std::strlen (text.toRawUTF8())).toHexString();
    }

    // The hash comes from the content, so a test makes an entry match a local file by giving both
    // the same text. The size counts characters, which equals the byte count as long as the
    // content is ASCII. The var shares ownership of the object, so nothing here deletes it.
    juce::var entry (const juce::String& path, const juce::String& content)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("path", path);
        object->setProperty ("hash", sha (content));
        object->setProperty ("url", "http://127.0.0.1:1/storage/" + sha (content));
        object->setProperty ("size", content.length());
        return juce::var (object);
    }

    // With no entries this still returns an array, of size zero, which checkServerList accepts. A
    // void var is refused instead.
    juce::var listOf (std::initializer_list<juce::var> entries)
    {
        juce::Array<juce::var> list;
        for (const auto& e : entries)
            list.add (e);
        return list;
    }

    struct Plan : public ::testing::Test
    {
        Plan()
        {
            // The backup folder is not created here, so a test can tell from its existence whether
            // a commit left one behind.
            target.createDirectory();
        }

        void write (const juce::String& path, const juce::String& content)
        {
            const auto file = target.getChildFile (path);
            file.getParentDirectory().createDirectory();
            // Line endings stay as given and no byte order mark is added, so the bytes hash to sha
            // (content). A failed assertion returns from this helper, not from the test.
            ASSERT_TRUE (file.replaceWithText (content, false, false, nullptr));
        }

        juce::var localList() const
        {
            return RevisionFileList::ofFolder (target, target, {}).files;
        }

        PullPlan prepare (const juce::var& server)
        {
            // The arguments may be evaluated in any order. The staging folder is made beside the
            // target, so it cannot appear in localList() either way.
            return PullPlan::prepare (target, localList(), PullPlan::checkServerList (target, server),
                                      PullStaging::make (target), backups);
        }

        /** The downloads of the plan arrive with these contents, by path. */
        static void arrive (const PullPlan& plan, const std::map<juce::String, juce::String>& contents)
        {
            // A download missing from the map is passed over, which lets a test leave a file out
            // on purpose.
            for (const auto& download : plan.downloads)
                if (const auto found = contents.find (download.path); found != contents.end())
                    ASSERT_TRUE (download.destination.replaceWithText (found->second, false, false, nullptr));
        }

        /** Every file below the folder as "path=content", sorted. */
        static juce::StringArray tree (const juce::File& folder)
        {
            // Folders do not appear in the result, so a leftover empty one needs a check of its
            // own. The sort is case-sensitive: "Audio/extra.wav" comes before "changed.txt".
            juce::StringArray found;
            for (const auto& e : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
                found.add (e.getFile().getRelativePathFrom (folder) + "=" + e.getFile().loadFileAsString());
            found.sort (false);
            return found;
        }

        // JUCE counts months from 0, so 2 is March and the backup folder's name reads 2026-03-05
        // 21-07-03.
        juce::Time now { 2026, 2, 5, 21, 7, 3 };

        // Declared before the two paths because they are built from it, and members are
        // initialised in order of declaration.
        kvtest::TempFolder temp;
        juce::File target = temp.get().getChildFile ("Song");
        juce::File backups = temp.get().getChildFile ("misc/Pull backups");
    };
}

TEST_F (Plan, ServerPathsOutsideTheFolderOrWithIllegalNamesAreRefused)
{
    const juce::File outside = temp.get().getChildFile ("outside");
    outside.createDirectory();
    // "link/escape.txt" looks harmless as text but leads out of the target through this link, so
    // looking at the path's segments alone would not refuse it.
    ASSERT_TRUE (outside.createSymbolicLink (target.getChildFile ("link"), true));

    struct Case { const char* path; bool allowed; };
    // "a/../../x" enters a, returns to the target and then climbs above it. "a/./b" and "a//b"
    // would still name a file inside the target, yet they are refused too.
    const Case cases[] = {
        { "a.wav", true }, { "Audio/Take 1.wav", true }, { "deep/er/still.txt", true },
        { "", false }, { "/etc/passwd", false }, { "../x", false }, { "a/../../x", false }, { "a/./b", false },
        { "a//b", false }, { "~/x", false }, { "a/", false }, { "link/escape.txt", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PullPlan::destinationOf (target, c.path) != juce::File(), c.allowed) << c.path;

    EXPECT_EQ (PullPlan::destinationOf (target, "Audio/Take 1.wav"), target.getChildFile ("Audio/Take 1.wav"));
}

TEST_F (Plan, AListWithOneBadEntryIsRefusedWholeNamingIt)
{
    // A valid entry with one property spoiled, so the expected message can be put down to that
    // property.
    auto noHash = entry ("b.wav", "b");
    noHash.getDynamicObject()->setProperty ("hash", "abc");
    auto noUrl = entry ("c.wav", "c");
    noUrl.getDynamicObject()->removeProperty ("url");

    struct Case { juce::var list; const char* problem; };
    // Where a good entry comes first, the result must still be empty: the list is not cut down to
    // its valid part. The last case repeats a path with other content, and the path alone makes it
    // a duplicate.
    const Case cases[] = {
        { juce::var ("files"), "the server sent no file list" },
        { juce::var(), "the server sent no file list" },
        { listOf ({ entry ("a.wav", "a"), juce::var (3) }), "the server's file list is malformed" },
        { listOf ({ entry ("a.wav", "a"), entry ("../../evil.sh", "e") }), "refused server path \"../../evil.sh\"" },
        { listOf ({ entry ("a.wav", "a"), noHash }), "no content hash for \"b.wav\"" },
        { listOf ({ noUrl }), "no address for \"c.wav\"" },
        { listOf ({ entry ("a.wav", "a"), entry ("a.wav", "b") }), "the server lists \"a.wav\" twice" },
    };

    for (const auto& c : cases)
    {
        const auto checked = PullPlan::checkServerList (target, c.list);
        EXPECT_EQ (checked.problem, c.problem);
        EXPECT_TRUE (checked.entries.isEmpty());
    }

    EXPECT_TRUE (PullPlan::checkServerList (target, listOf ({})).problem.isEmpty());
}

TEST_F (Plan, FilesTheRevisionDoesNotHoldAreSetAsideWithTheirLayoutNeverDeleted)
{
    write ("keep.wav", "keep");
    write ("Audio/extra.wav", "extra");
    write ("changed.txt", "my unpushed change");
    const auto before = tree (target);

    // keep.wav has the same hash on both sides and stays. changed.txt differs, so it is downloaded
    // and the old one set aside. Audio/extra.wav is not listed and is set aside, and new.wav is
    // downloaded. That makes two downloads and two files moved aside.
    auto plan = prepare (listOf ({ entry ("keep.wav", "keep"), entry ("changed.txt", "theirs"), entry ("new.wav", "new") }));

    // Planned and staged: the folder itself is as it was.
    EXPECT_TRUE (plan.failure.isEmpty());
    EXPECT_EQ (tree (target), before);
    ASSERT_EQ (plan.downloads.size(), 2u);
    EXPECT_EQ (plan.downloads[0].path, "changed.txt");
    EXPECT_EQ (plan.downloads[0].destination.getParentDirectory(), plan.getStagingFolder());
    EXPECT_EQ (plan.downloads[0].hash, sha ("theirs"));
    EXPECT_EQ (plan.downloads[0].size, 6);
    EXPECT_EQ (plan.downloads[1].path, "new.wav");

    arrive (plan, { { "changed.txt", "theirs" }, { "new.wav", "new" } });
    ASSERT_TRUE (plan.commit (now)) << plan.failure;

    EXPECT_EQ (plan.movedAside, 2);
    EXPECT_EQ (plan.backupFolder, backups.getChildFile ("Song 2026-03-05 21-07-03"));
    EXPECT_EQ (tree (plan.backupFolder), juce::StringArray ({ "Audio/extra.wav=extra", "changed.txt=my unpushed change" }));
    EXPECT_EQ (tree (target), juce::StringArray ({ "changed.txt=theirs", "keep.wav=keep", "new.wav=new" }));

    plan.discard();
    EXPECT_FALSE (plan.getStagingFolder().exists());

    // A second pull the same second gets a folder of its own.
    write ("other.wav", "other");
    // The target now holds changed.txt, new.wav and other.wav besides keep.wav, so there are files
    // to set aside. The same time gives the same folder name, and the added number keeps the two
    // backups apart.
    auto second = prepare (listOf ({ entry ("keep.wav", "keep") }));
    ASSERT_TRUE (second.commit (now)) << second.failure;
    EXPECT_EQ (second.backupFolder, backups.getChildFile ("Song 2026-03-05 21-07-03 (2)"));
    second.discard();
}

TEST_F (Plan, ContentTheFolderHasIsCopiedIntoPlaceNotDownloadedAndNothingIsOverwritten)
{
    // The revision swaps two files: each content is there, under the other name.
    write ("a.txt", "first");
    write ("b.txt", "second");
    write ("loop.wav", "loop");
    const auto before = tree (target);

    // Copying directly between the files would lose data: once a.txt held "second", the text
    // "first" that b.txt needs would be gone. So the four copies are made before the commit, two
    // of them from the single loop.wav.
    auto plan = prepare (listOf ({ entry ("a.txt", "second"), entry ("b.txt", "first"),
                                   entry ("one/loop.wav", "loop"), entry ("two/loop.wav", "loop") }));

    EXPECT_TRUE (plan.failure.isEmpty());
    EXPECT_TRUE (plan.downloads.empty());
    EXPECT_EQ (plan.copied, 4);
    EXPECT_EQ (tree (target), before);

    ASSERT_TRUE (plan.commit (now)) << plan.failure;
    EXPECT_EQ (tree (target), juce::StringArray ({ "a.txt=second", "b.txt=first", "one/loop.wav=loop", "two/loop.wav=loop" }));
    EXPECT_EQ (tree (plan.backupFolder), before);
    plan.discard();
}

TEST_F (Plan, ACommitThatCannotFinishPutsEveryFileBackWhereItWas)
{
    // The revision's last file has a folder in its way (it holds a file the revision lacks):
    // by then the other files have been set aside and placed, and all of it is undone.
    write ("a.txt", "mine");
    write ("keep.txt", "keep");
    write ("take.wav/inner.wav", "inner");
    const auto before = tree (target);

    auto plan = prepare (listOf ({ entry ("Audio/new.wav", "new"), entry ("a.txt", "theirs"), entry ("keep.txt", "keep"),
                                   entry ("take.wav", "take") }));
    arrive (plan, { { "Audio/new.wav", "new" }, { "a.txt", "theirs" }, { "take.wav", "take" } });

    EXPECT_FALSE (plan.commit (now));
    EXPECT_EQ (plan.failure, "cannot write \"take.wav\"");
    EXPECT_EQ (tree (target), before);
    EXPECT_TRUE (target.getChildFile ("take.wav").isDirectory());
    // tree() lists files alone, so an empty Audio folder left over from placing Audio/new.wav
    // would go unnoticed without this check.
    EXPECT_FALSE (target.getChildFile ("Audio").exists());
    EXPECT_FALSE (backups.exists());
    EXPECT_EQ (plan.movedAside, 0);

    plan.discard();
    EXPECT_FALSE (plan.getStagingFolder().exists());
    EXPECT_EQ (tree (target), before);
}

TEST_F (Plan, NothingMovesUntilEveryFileHasArrived)
{
    write ("a.txt", "mine");
    const auto before = tree (target);

    auto plan = prepare (listOf ({ entry ("a.txt", "theirs"), entry ("b.txt", "b") }));
    // a.txt has arrived and could be placed, but the commit must refuse the plan as a whole and
    // name the missing b.txt.
    arrive (plan, { { "a.txt", "theirs" } });

    EXPECT_FALSE (plan.commit (now));
    EXPECT_EQ (plan.failure, "\"b.txt\" has not arrived");
    EXPECT_EQ (tree (target), before);
    EXPECT_FALSE (backups.exists());
    plan.discard();
}

TEST_F (Plan, TheStagingFolderIsAHiddenFolderBesideTheTargetOfItsOwn)
{
    // Two calls for one target must give different folders, or two pulls could write over each
    // other's staged files.
    const auto first = PullStaging::make (target);
    const auto second = PullStaging::make (target);

    for (const auto& staging : { first, second })
    {
        EXPECT_TRUE (staging.isDirectory());
        EXPECT_EQ (staging.getParentDirectory(), target.getParentDirectory());
        EXPECT_TRUE (staging.getFileName().startsWith (".Song.pulling-")) << staging.getFileName();
    }
    EXPECT_NE (first, second);

    PullStaging::remove (first);
    PullStaging::remove (second);
    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (second.exists());
}

} // namespace PullPlanTestFile
