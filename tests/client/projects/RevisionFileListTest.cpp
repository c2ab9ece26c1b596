/*
 * Checks how a folder or a single file becomes the list of files that stands for a revision, and
 * how that list is hashed. The tests write small trees into temporary folders, call ofFolder or
 * ofFile, and look at the result's files, cancelled and unreadableFile. The hash is taken over the
 * list's JSON text, so order, spacing and escaping are part of what is tested. Failure, cancelling
 * and an empty folder all give void files, and failed() tells the empty folder from a failure.
 * Dead links are made with the POSIX symlink call.
 */
#include "client/projects/RevisionFileList.h"
#include "support/KVTestUtils.h"

#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <unistd.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RevisionFileListTestFile
{

namespace
{
    juce::String sha (const juce::String& text)
    {
        return juce::SHA256 (text.toRawUTF8(), std::strlen (text.toRawUTF8())).toHexString();
    }

    // Takes a complete File, not a path below a fixed root, because some tests fill two folders.
    // Line endings are kept as given, so the content on disk hashes to sha (text).
    void write (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
    }

    // One entry as the service's JSON text has it, two levels deep, lines ending in CR LF.
    juce::String goldenEntry (const juce::String& content, const juce::String& extension,
                              const juce::String& pathAsWritten, const juce::String& type)
    {
        // The path goes in as written, so a caller must escape it for JSON first. The size counts
        // UTF-8 bytes. Key order and indentation matter because this text is hashed as well as
        // compared.
        return "  {\r\n"
               "    \"hash\": \"" + sha (content) + "\",\r\n"
               "    \"extension\": \"" + extension + "\",\r\n"
               "    \"relative_path\": \"" + pathAsWritten + "\",\r\n"
               "    \"size\": " + juce::String ((int) std::strlen (content.toRawUTF8())) + ",\r\n"
               "    \"content-type\": \"" + type + "\"\r\n"
               "  }";
    }

    // The two adjacent literals join into one string, giving four patterns separated by
    // semicolons. The quotes enclose the pattern that contains a space.
    const auto skip = RevisionFileList::parsePatterns ("*.bak; \"Old Take*\"" ";.DS_Store;prjmetadata.txt");
}

TEST (RevisionFileList, FolderListAndHashEqualTheGoldenTextSortedByRelativePath)
{
    kvtest::TempFolder folder;
    const auto root = folder.get();

    write (root.getChildFile ("b.wav"), "bbb");
    write (root.getChildFile ("a/x.txt"), "hello");
    write (root.getChildFile ("A.mid"), "MThd");
    write (root.getChildFile (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9.wav")), "summer");
    write (root.getChildFile ("Backup.bak/inside.wav"), "kept");   // only the folder's own name matches
    write (root.getChildFile (".DS_Store"), "x");
    write (root.getChildFile ("prjmetadata.txt"), "x");
    write (root.getChildFile ("OLD.BAK"), "x");                                 // upper case meets lower-case pattern
    // A leading dot alone does not leave a file out. The whole name counts as its extension, and
    // the golden text gives it the general binary type.
    write (root.getChildFile ("a/.hidden"), "h");

    const auto result = RevisionFileList::ofFolder (root, root, skip);
    ASSERT_FALSE (result.failed());

    // Bytewise order: "." < "A" < "B" < "a" < "b" < UTF-8 of e-acute.
    const juce::String golden = "[\r\n"
        + goldenEntry ("MThd", ".mid", "A.mid", "audio/mid") + ",\r\n"
        + goldenEntry ("kept", ".wav", "Backup.bak/inside.wav", "audio/wav") + ",\r\n"
        + goldenEntry ("h", ".hidden", "a/.hidden", "application/octet-stream") + ",\r\n"
        + goldenEntry ("hello", ".txt", "a/x.txt", "text/plain") + ",\r\n"
        + goldenEntry ("bbb", ".wav", "b.wav", "audio/wav") + ",\r\n"
        + goldenEntry ("summer", ".wav", "\\u00e9t\\u00e9.wav", "audio/wav") + "\r\n"
        + "]";

    EXPECT_EQ (juce::JSON::toString (result.files, false), golden);
    // The revision hash is the SHA-256 of exactly the text compared above, so a change in
    // formatting would change the hash of an unchanged folder.
    EXPECT_EQ (RevisionFileList::revisionHash (result.files), sha (golden));
}

TEST (RevisionFileList, SameContentGivesTheSameHashWhateverTheThreadCountAndRenamingChangesIt)
{
    kvtest::TempFolder one, two;
    // The two trees are equal but have different roots, so equal hashes also show that the root's
    // own path does not count. Sizes run from an empty part0.wav (0 repeats) to part39.wav with
    // 1950 repeats of "data39", 11700 bytes, so that threads finish at different moments.
    for (auto* folder : { &one, &two })
        for (int i = 0; i < 40; ++i)
            write (folder->get().getChildFile ("track " + juce::String (i % 7) + "/part" + juce::String (i) + ".wav"),
                   juce::String::repeatedString ("data" + juce::String (i), i * 50));

    const auto first = RevisionFileList::revisionHash (RevisionFileList::ofFolder (one.get(), one.get(), skip, {}, 1).files);
    EXPECT_EQ (RevisionFileList::revisionHash (RevisionFileList::ofFolder (two.get(), two.get(), skip, {}, 8).files), first);

    // The content stays the same and just the extension changes, so a different hash must come
    // from the name and what is derived from it.
    ASSERT_TRUE (two.get().getChildFile ("track 0/part0.wav").moveFileTo (two.get().getChildFile ("track 0/part0.aif")));
    EXPECT_NE (RevisionFileList::revisionHash (RevisionFileList::ofFolder (two.get(), two.get(), skip).files), first);
}

TEST (RevisionFileList, NothingToListIsVoidAndHashesTheTextNull)
{
    kvtest::TempFolder folder;
    write (folder / ".DS_Store", "x");
    write (folder / "prjmetadata.txt", "x");

    const auto result = RevisionFileList::ofFolder (folder.get(), folder.get(), skip);
    EXPECT_FALSE (result.failed());
    // A folder with nothing to list gives a void var, not an empty array. Its JSON text is "null",
    // which is why the hash below is that of this word.
    EXPECT_TRUE (result.files.isVoid());
    EXPECT_EQ (RevisionFileList::revisionHash (result.files), sha ("null"));

    kvtest::TempFolder empty;
    EXPECT_TRUE (RevisionFileList::ofFolder (empty.get(), empty.get(), skip).files.isVoid());
}

// A pull's staging folder in the folder (one a killed pull left too), inside it or beside a
// folder inside it, holds the pull's files, never the person's: at any depth it is not listed.
// Folders that only look like one are.
TEST (RevisionFileList, APullsStagingFolderIsNeverListed)
{
    kvtest::TempFolder folder;
    write (folder / "song.wav", "take");
    // The four staging folders end in twelve lower-case hex digits, after either the fixed name or
    // a dot and another folder's name. They lie at different depths, and one has a subfolder.
    write (folder / ".korvanthell-pulling-0123456789ab/000001.part", "half a take");
    write (folder / "Inner/.korvanthell-pulling-abcdef012345/000001.part", "half a take");
    write (folder / ".Inner.pulling-0123456789ab/000001.part", "half a take");
    write (folder / "Inner/Deeper/.Take 2.pulling-abcdef012345/sub/000001.part", "half a take");
    // From here on each name misses the form by one detail: upper-case digits, eleven digits, a
    // plain file, no leading dot, or no name between the dots. Their files belong to the person
    // and must be listed.
    write (folder / ".korvanthell-pulling-0123456789AB/mine.txt", "mine");
    write (folder / ".korvanthell-pulling-0123456789a/mine.txt", "mine");
    write (folder / ".korvanthell-pulling-0123456789ab.txt", "mine");
    write (folder / ".Inner.pulling-0123456789AB/mine.txt", "mine");
    write (folder / "Inner.pulling-0123456789ab/mine.txt", "mine");
    write (folder / ".pulling-0123456789ab/mine.txt", "mine");

    const auto result = RevisionFileList::ofFolder (folder.get(), folder.get(), skip);
    ASSERT_FALSE (result.failed());

    juce::StringArray listed;
    for (const auto& entry : *result.files.getArray())
        listed.add (entry["relative_path"].toString());

    // Bytewise order again: "AB" comes before "a" because upper case sorts first, and "a/" comes
    // before "ab" because the slash is less than "b".
    EXPECT_EQ (listed, juce::StringArray ({ ".Inner.pulling-0123456789AB/mine.txt", ".korvanthell-pulling-0123456789AB/mine.txt",
                                            ".korvanthell-pulling-0123456789a/mine.txt", ".korvanthell-pulling-0123456789ab.txt",
                                            ".pulling-0123456789ab/mine.txt", "Inner.pulling-0123456789ab/mine.txt", "song.wav" }));
}

TEST (RevisionFileList, SingleFileRevisionIsNamedByTheFileAndIgnoresSkipPatterns)
{
    kvtest::TempFolder folder;
    write (folder / "Song.BAK", "abc");

    // The folder tests show that *.bak also matches upper case, so ofFolder with skip would leave
    // this file out. ofFile is given no patterns and lists it under its bare name.
    const auto result = RevisionFileList::ofFile (folder / "Song.BAK");
    ASSERT_TRUE (result.files.isArray());
    ASSERT_EQ (result.files.size(), 1);
    EXPECT_EQ (result.files[0]["relative_path"].toString(), "Song.BAK");
    EXPECT_EQ (result.files[0]["hash"].toString(), sha ("abc"));
    EXPECT_EQ ((juce::int64) result.files[0]["size"], 3);
}

TEST (RevisionFileList, FileThatCannotBeReadFailsTheListWithItsName)
{
    kvtest::TempFolder folder;
    write (folder / "a.wav", "a");
    write (folder.get().getChildFile ("stems/z.wav"), "z");
    // The link's target does not exist, so the name is found in the folder but its content cannot
    // be read.
    ASSERT_EQ (symlink ("/nonexistent/target.wav", (folder / "gone.wav").getFullPathName().toRawUTF8()), 0);

    const auto result = RevisionFileList::ofFolder (folder.get(), folder.get(), skip);
    EXPECT_FALSE (result.cancelled);
    EXPECT_EQ (result.unreadableFile, "gone.wav");
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (result.files.isVoid());   // never a list with a made-up hash
}

// A pull's comparison passes over a link that leads nowhere; a live one is described by what it
// leads to.
TEST (RevisionFileList, APullPassesOverALinkThatLeadsNowhere)
{
    kvtest::TempFolder folder;
    write (folder / "a.wav", "a");
    ASSERT_EQ (symlink ("/nonexistent/target.wav", (folder / "gone.wav").getFullPathName().toRawUTF8()), 0);
    // A relative link target is resolved from the link's own folder, so this leads to the a.wav
    // beside it.
    ASSERT_EQ (symlink ("a.wav", (folder / "live.wav").getFullPathName().toRawUTF8()), 0);

    const auto result = RevisionFileList::ofFolder (folder.get(), folder.get(), skip, {}, 0, RevisionFileList::DeadLinks::passOver);
    ASSERT_FALSE (result.failed()) << result.unreadableFile;
    ASSERT_EQ (result.files.size(), 2);
    EXPECT_EQ (result.files[0]["relative_path"].toString(), "a.wav");
    EXPECT_EQ (result.files[1]["relative_path"].toString(), "live.wav");
    EXPECT_EQ (result.files[1]["hash"].toString(), sha ("a"));
}

TEST (RevisionFileList, PollIsAskedBeforeReadingAndCanCancel)
{
    kvtest::TempFolder folder;
    write (folder / "a.wav", "a");

    juce::StringArray asked;
    // The callback gets the file's name, and returning false cancels the listing. The result is
    // then marked cancelled and its files stay void, so a partial list cannot be taken for a
    // complete one.
    const auto result = RevisionFileList::ofFolder (folder.get(), folder.get(), skip,
                                                    [&asked] (const juce::String& name) { asked.add (name); return false; });
    EXPECT_TRUE (result.cancelled);
    EXPECT_TRUE (result.files.isVoid());
    EXPECT_EQ (asked, juce::StringArray ("a.wav"));
}

} // namespace RevisionFileListTestFile
