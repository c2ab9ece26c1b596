#include "client/projects/PullPlan.h"
#include "client/projects/RevisionFileList.h"
#include "support/KVTestUtils.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PullPlanTestFile
{

namespace
{
    juce::String sha (const juce::String& text)
    {
        return juce::SHA256 (text.toRawUTF8(), std::strlen (text.toRawUTF8())).toHexString();
    }

    juce::var entry (const juce::String& path, const juce::String& content)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("path", path);
        object->setProperty ("hash", sha (content));
        object->setProperty ("url", "http://127.0.0.1:1/storage/" + sha (content));
        object->setProperty ("size", content.length());
        return juce::var (object);
    }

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
            target.createDirectory();
        }

        void write (const juce::String& path, const juce::String& content)
        {
            const auto file = target.getChildFile (path);
            file.getParentDirectory().createDirectory();
            ASSERT_TRUE (file.replaceWithText (content, false, false, nullptr));
        }

        juce::var localList() const
        {
            return RevisionFileList::ofFolder (target, target, {}).files;
        }

        PullPlan::Result apply (const juce::var& server)
        {
            return PullPlan::apply (target, localList(), PullPlan::checkServerList (target, server), backups,
                                    juce::Time (2026, 2, 5, 21, 7, 3));
        }

        kvtest::TempFolder temp;
        juce::File target = temp.get().getChildFile ("Song");
        juce::File backups = temp.get().getChildFile ("misc/Pull backups");
    };
}

TEST_F (Plan, ServerPathsOutsideTheFolderOrWithIllegalNamesAreRefused)
{
    const juce::File outside = temp.get().getChildFile ("outside");
    outside.createDirectory();
    ASSERT_TRUE (outside.createSymbolicLink (target.getChildFile ("link"), true));

    struct Case { const char* path; bool allowed; };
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
    auto noHash = entry ("b.wav", "b");
    noHash.getDynamicObject()->setProperty ("hash", "abc");
    auto noUrl = entry ("c.wav", "c");
    noUrl.getDynamicObject()->removeProperty ("url");

    struct Case { juce::var list; const char* problem; };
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

    const auto result = apply (listOf ({ entry ("keep.wav", "keep"), entry ("changed.txt", "theirs"), entry ("new.wav", "new") }));

    EXPECT_TRUE (result.failure.isEmpty());
    EXPECT_EQ (result.movedAside, 2);
    EXPECT_EQ (result.backupFolder, backups.getChildFile ("Song 2026-03-05 21-07-03"));
    EXPECT_EQ (result.backupFolder.getChildFile ("Audio/extra.wav").loadFileAsString(), "extra");
    EXPECT_EQ (result.backupFolder.getChildFile ("changed.txt").loadFileAsString(), "my unpushed change");
    EXPECT_EQ (target.getChildFile ("keep.wav").loadFileAsString(), "keep");
    EXPECT_FALSE (target.getChildFile ("Audio/extra.wav").exists());
    EXPECT_FALSE (target.getChildFile ("changed.txt").exists());

    ASSERT_EQ (result.downloads.size(), 2u);
    EXPECT_EQ (result.downloads[0].path, "changed.txt");
    EXPECT_EQ (result.downloads[0].destination, target.getChildFile ("changed.txt"));
    EXPECT_EQ (result.downloads[0].hash, sha ("theirs"));
    EXPECT_EQ (result.downloads[0].size, 6);
    EXPECT_EQ (result.downloads[1].path, "new.wav");

    // A second pull the same second gets a folder of its own.
    write ("other.wav", "other");
    EXPECT_EQ (apply (listOf ({ entry ("keep.wav", "keep") })).backupFolder, backups.getChildFile ("Song 2026-03-05 21-07-03 (2)"));
}

TEST_F (Plan, ContentTheFolderHasIsCopiedIntoPlaceNotDownloadedAndNothingIsOverwritten)
{
    // The revision swaps two files: each content is there, under the other name.
    write ("a.txt", "first");
    write ("b.txt", "second");
    write ("loop.wav", "loop");

    const auto result = apply (listOf ({ entry ("a.txt", "second"), entry ("b.txt", "first"),
                                         entry ("one/loop.wav", "loop"), entry ("two/loop.wav", "loop") }));

    EXPECT_TRUE (result.failure.isEmpty());
    EXPECT_TRUE (result.downloads.empty());
    EXPECT_EQ (result.copied, 4);
    EXPECT_EQ (target.getChildFile ("a.txt").loadFileAsString(), "second");
    EXPECT_EQ (target.getChildFile ("b.txt").loadFileAsString(), "first");
    EXPECT_EQ (target.getChildFile ("one/loop.wav").loadFileAsString(), "loop");
    EXPECT_EQ (target.getChildFile ("two/loop.wav").loadFileAsString(), "loop");
    EXPECT_FALSE (target.getChildFile ("loop.wav").exists());
    EXPECT_EQ (result.backupFolder.getChildFile ("loop.wav").loadFileAsString(), "loop");
}

} // namespace PullPlanTestFile
