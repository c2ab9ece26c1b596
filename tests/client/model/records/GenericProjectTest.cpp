/*
 * Checks a project revision record along its whole path: read from JSON or built from a folder,
 * asked for the name of its project file, packed into numbered zip parts, and copied. The fixture
 * fills the global table of programs before a test, because the name lookup goes from a revision's
 * software id to that table's file patterns. The zip tests write files of known sizes into a
 * temporary folder, let the record pack them, and read the archives back. How files share the
 * parts depends on the folder's listing order, so no fixed split is expected.
 */
#include "client/model/records/GenericProject.h"
#include "client/model/records/KVSoftware.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace GenericProjectTestFile
{

namespace
{
    juce::var parse (const char* json) { return juce::JSON::parse (json); }

    // Googletest builds a new fixture for each test, so the members start afresh, while the table
    // of programs is global and has to be reset by hand.
    struct Revisions : public ::testing::Test
    {
        void SetUp() override
        {
            // Entries left by an earlier test in the same process would otherwise still be found
            // by id.
            global_softwares.clear();
            // The three programs stand for the three shapes of pattern list: split by semicolons,
            // split by commas, and empty. Id 99 stays out of the table, as a test below needs an
            // unknown program.
            global_softwares.set (1, KVSoftware (1, "Live", "*.als;*.alc", "", {}, {}));
            global_softwares.set (2, KVSoftware (2, "Logic", "*.txt, *.logicx", "", {}, {}));
            global_softwares.set (3, KVSoftware (3, "None", "", "", {}, {}));
        }

        void TearDown() override { global_softwares.clear(); }

        // Makes a folder below the temporary one and fills it with one-character files, since only
        // the names matter to the lookup.
        juce::File folderWith (const juce::String& name, const juce::StringArray& files)
        {
            auto folder = temp / name;
            folder.createDirectory();
            for (auto& f : files)
                folder.getChildFile (f).replaceWithText ("x");
            return folder;
        }

        /** A file of the given size, written in pieces. */
        static void writeFile (const juce::File& file, int size)
        {
            // A FileOutputStream on an existing file starts at its end, so the size comes out
            // right only for a path that holds no file yet.
            juce::FileOutputStream out (file);
            juce::HeapBlock<char> block (65536);
            for (int i = 0; i < 65536; ++i)
                block[i] = (char) (i * 7);
            // The last piece is cut to what is left: 10000000 bytes are 152 full blocks and one of
            // 38528. A size of 0 writes nothing.
            for (int done = 0; done < size;)
            {
                const int n = juce::jmin (65536, size - done);
                out.write (block, (size_t) n);
                done += n;
            }
        }

        // Names of an archive's entries, sorted because their order in the archive follows the
        // folder listing. The sort heeds case, so capitals come before small letters.
        static juce::StringArray entries (const juce::File& archive)
        {
            juce::ZipFile zip (archive);
            juce::StringArray names;
            for (int i = 0; i < zip.getNumEntries(); ++i)
                names.add (zip.getEntry (i)->filename);
            names.sort (false);
            return names;
        }

        kvtest::TempFolder temp;
    };
}

// The project id is no part of the JSON: it comes in as the second argument and must survive even
// input that is not an object.
TEST_F (Revisions, ReadFromJsonWithTheirDefaults)
{
    struct Case
    {
        const char* json;
        int id, software, branch, user;
        const char* comment; const char* hash; const char* title;
        juce::int64 commitMs;
        const char* previewUrl; const char* previewName;
    };

    // A missing text key reads as one blank, but null, an array or an object reads as an empty
    // text. Numbers take what leads: "2016-01-05" gives 2016, "12abc" gives 12, 4.9 gives 4 and
    // true gives 1. A mixdown that is no object leaves both preview texts empty.
    const std::vector<Case> cases {
        { R"({"id":9,"comment":"mix","software_id":2,"version_id":4,"user_id":7,"hash":"ab","title":"Take 1",
              "commit_date":1450000000,"mixdown":{"link":"http://m/1.mp3","file_name":"1.mp3"}})",
          9, 2, 4, 7, "mix", "ab", "Take 1", 1450000000, "http://m/1.mp3", "1.mp3" },
        { "{}", 0, 0, 0, 0, " ", " ", " ", 0, "", "" },
        { R"({"commit_date":"1450000000"})", 0, 0, 0, 0, " ", " ", " ", 1450000000, "", "" },
        { R"({"commit_date":"2016-01-05"})", 0, 0, 0, 0, " ", " ", " ", 2016, "", "" },
        { R"({"mixdown":null,"comment":null,"id":null})", 0, 0, 0, 0, "", " ", " ", 0, "", "" },
        { R"({"mixdown":{}})", 0, 0, 0, 0, " ", " ", " ", 0, "", "" },
        { R"({"mixdown":"http://m/x.mp3"})", 0, 0, 0, 0, " ", " ", " ", 0, "", "" },
        { R"({"id":"12abc","version_id":4.9,"software_id":true})", 12, 1, 4, 0, " ", " ", " ", 0, "", "" },
        { R"({"title":["a"],"hash":{"h":1}})", 0, 0, 0, 0, " ", "", "", 0, "", "" },
        { "[1,2]", 0, 0, 0, 0, " ", " ", " ", 0, "", "" },
        { "42", 0, 0, 0, 0, " ", " ", " ", 0, "", "" },
    };

    for (const auto& c : cases)
    {
        const GenericProject revision (parse (c.json), 33);
        EXPECT_EQ (revision.getID(), c.id) << c.json;
        EXPECT_EQ (revision.getSoftwareID(), c.software) << c.json;
        EXPECT_EQ (revision.getBranchID(), c.branch) << c.json;
        EXPECT_EQ (revision.getUserID(), c.user) << c.json;
        EXPECT_EQ (revision.getProjectID(), 33) << c.json;
        EXPECT_EQ (revision.getComment(), c.comment) << c.json;
        EXPECT_EQ (revision.getHash(), c.hash) << c.json;
        EXPECT_EQ (revision.getTitle(), c.title) << c.json;
        // The addresses are compared: both getters return the same string, so name and title
        // cannot drift apart.
        EXPECT_EQ (&revision.getName(), &revision.getTitle()) << c.json;
        EXPECT_EQ (revision.getCommitDate().toMilliseconds(), c.commitMs) << c.json;
        EXPECT_EQ (revision.getPrelistenURL(), c.previewUrl) << c.json;
        EXPECT_EQ (revision.getPrelistenName(), c.previewName) << c.json;
        // JSON brings no folder, so there is nothing to derive a first child name from either.
        EXPECT_EQ (revision.getDirectory(), "") << c.json;
        EXPECT_EQ (revision.getFirstChildName(), "") << c.json;
        EXPECT_FALSE (revision.isAutoPush()) << c.json;
    }
}

// The name is that of a file matching the program's patterns, without its extension, and falls
// back to the folder's own name.
TEST_F (Revisions, FirstChildNameFollowsTheProgramsPatterns)
{
    const auto live = folderWith ("Live Set Project", { "notes.txt", "Live Set.als" });
    const auto logic = folderWith ("Beat.logicx", { "readme.txt" });

    // A folder of its own: the folder's name, without extension.
    const GenericProject local (logic);
    // The comment keeps the folder's full name, extension included; only the first child name
    // drops it.
    EXPECT_EQ (local.getComment(), "Beat.logicx");
    EXPECT_EQ (local.getFirstChildName(), "Beat");
    EXPECT_EQ (local.getID(), 0);
    EXPECT_EQ (local.getSoftwareID(), 0);

    // ";" lists: the first pattern names the project file.
    EXPECT_EQ (GenericProject (live, 1, 2, 1, 4, "h").getFirstChildName(), "Live Set");
    // "," lists: every pattern is tried (matching ignores case).
    EXPECT_EQ (GenericProject (logic, 1, 2, 2, 4, "h").getFirstChildName(), "readme");
    // No patterns: the folder's own name even when it holds project files.
    EXPECT_EQ (GenericProject (live, 1, 2, 3, 4, "h").getFirstChildName(), "Live Set Project");
    // A program that is not known has no patterns either.
    EXPECT_EQ (GenericProject (live, 1, 2, 99, 4, "h").getFirstChildName(), "Live Set Project");

    // The numbers after the folder are project, revision, program and branch id, in that order.
    // All differ here, so a swapped pair would show.
    GenericProject tracked (live, 7, 8, 3, 9, "cafe");
    EXPECT_EQ (tracked.getProjectID(), 7);
    EXPECT_EQ (tracked.getID(), 8);
    EXPECT_EQ (tracked.getBranchID(), 9);
    EXPECT_EQ (tracked.getHash(), "cafe");
    EXPECT_EQ (tracked.getComment(), "Live Set Project");

    // Changing the program alone keeps the name found earlier. It is worked out again when the
    // folder is set, so a caller has to set the program first and the folder second.
    tracked.setSoftwareID (1);
    EXPECT_EQ (tracked.getFirstChildName(), "Live Set Project");
    tracked.setDirectory (live.getFullPathName());
    EXPECT_EQ (tracked.getFirstChildName(), "Live Set");

    // A path that is not a folder: its last component without extension.
    tracked.setDirectory (temp / "gone/Song.band");
    EXPECT_EQ (tracked.getFirstChildName(), "Song");
    EXPECT_EQ (tracked.getDirectory(), (temp / "gone/Song.band").getFullPathName());
}

// The files are packed with their folder's name in front, hidden ones and those in subfolders
// included.
TEST_F (Revisions, ZipSplitsAfterTheFileThatPassesTwentyMillionBytes)
{
    // Creating Samples creates Song above it as well, and writeFile needs both to exist.
    const auto song = temp / "Song";
    song.getChildFile ("Samples").createDirectory();
    writeFile (song.getChildFile ("a.wav"), 15000000);
    writeFile (song.getChildFile ("Samples/kick.wav"), 10000000);
    writeFile (song.getChildFile (".hidden"), 1000);

    GenericProject revision (song);
    // The target is only the stem of the parts' names: a number from 0 and ".zip" are added to it,
    // so no file of exactly this name appears.
    const auto target = temp / "out/Song";
    target.getParentDirectory().createDirectory();
    // An older, longer archive under a part's name leaves nothing behind.
    writeFile (temp / "out/Song1.zip", 5000000);

    // Song1.zip already holds 5000000 bytes. A zip's directory lies at its end, so a leftover tail
    // of the old file would keep a reader from finding the new entries.
    const int parts = revision.zip_project (target);
    EXPECT_FALSE (target.exists());

    // The listing order decides which files share the first part; count and content are fixed.
    juce::StringArray all;
    int total = 0;
    for (int i = 0; i < parts; ++i)
    {
        const auto archive = temp / ("out/Song" + juce::String (i) + ".zip");
        ASSERT_TRUE (archive.existsAsFile()) << i;
        const auto names = entries (archive);
        all.addArray (names);
        total += names.size();
    }

    all.sort (false);
    EXPECT_EQ (all, juce::StringArray ({ "Song/.hidden", "Song/Samples/kick.wav", "Song/a.wav" }));
    EXPECT_EQ (total, 3);
    // Neither large file passes 20000000 bytes alone, but together they have 25000000. The part
    // therefore ends after the second of them, in any listing order, and another archive always
    // follows.
    EXPECT_GE (parts, 2);
    EXPECT_LE (parts, 3);

    // The content survives the round trip.
    juce::ZipFile first (temp / "out/Song0.zip");
    // Without an entry, getEntry (0) below would return null and be dereferenced.
    ASSERT_GT (first.getNumEntries(), 0);
    const auto unpacked = temp / "unpacked";
    ASSERT_TRUE (first.uncompressTo (unpacked).wasOk());
    const auto entry = first.getEntry (0)->filename;
    // The entry "Song/a.wav" loses everything up to its first slash, which leaves "a.wav" to look
    // up in the source folder.
    EXPECT_EQ (unpacked.getChildFile (entry).getSize(), song.getChildFile (entry.fromFirstOccurrenceOf ("/", false, false)).getSize());
}

// Repeats the splitting rule on its own and compares the parts one by one.
TEST_F (Revisions, ZipPartsFollowTheRunningSizeInListingOrder)
{
    // Which files land in which part, computed from the order the folder lists them.
    const auto song = temp / "Beat";
    song.createDirectory();
    const std::map<juce::String, int> sizes { { "one.wav", 15000000 }, { "two.wav", 10000000 }, { "three.txt", 1000 } };
    for (auto& s : sizes)
        writeFile (song.getChildFile (s.first), s.second);

    std::vector<juce::StringArray> expected (1);
    int running = 0;
    // The file system promises no order, so the expectation is computed from a listing of the same
    // folder rather than written down.
    for (const auto& entry : juce::RangedDirectoryIterator (song, false, "*", juce::File::findFilesAndDirectories))
    {
        expected.back().add ("Beat/" + entry.getFile().getFileName());
        running += sizes.at (entry.getFile().getFileName());
        // The size is checked after the file is added, so the file that passes the limit stays in
        // its part. Listed as one, two, three, the sum reaches 25000000 at two.wav and three.txt
        // opens part 1; with three.txt listed first, the last part stays empty.
        if (running > GenericProject::partLimit)
        {
            running = 0;
            expected.emplace_back();
        }
    }

    // The target may bear the folder's own path, since the parts become Beat0.zip and so on beside
    // it.
    const int parts = GenericProject (song).zip_project (temp / "Beat");
    ASSERT_EQ (parts, (int) expected.size());
    for (int i = 0; i < parts; ++i)
    {
        expected[(size_t) i].sort (false);
        EXPECT_EQ (entries (temp / ("Beat" + juce::String (i) + ".zip")), expected[(size_t) i]) << i;
    }
}

// There is always at least one archive, and a missing folder is treated like an empty one.
TEST_F (Revisions, ZipOfAnEmptyOrMissingFolderWritesOneEmptyArchive)
{
    const auto empty = temp / "Empty";
    empty.getChildFile ("sub/deeper").createDirectory();

    // Subfolders get no entries of their own, so the nested ones made above leave the archive
    // empty.
    EXPECT_EQ (GenericProject (empty).zip_project (temp / "e"), 1);
    EXPECT_EQ (juce::ZipFile (temp / "e0.zip").getNumEntries(), 0);

    EXPECT_EQ (GenericProject (temp / "missing").zip_project (temp / "m"), 1);
    EXPECT_EQ (juce::ZipFile (temp / "m0.zip").getNumEntries(), 0);

    // The last file passes the limit: one more, empty archive follows it.
    const auto big = temp / "Big";
    big.createDirectory();
    // One byte over the limit ends the part, as the comparison is strict.
    writeFile (big.getChildFile ("long.wav"), GenericProject::partLimit + 1);
    EXPECT_EQ (GenericProject (big).zip_project (temp / "b"), 2);
    EXPECT_EQ (entries (temp / "b0.zip"), juce::StringArray ("Big/long.wav"));
    EXPECT_EQ (juce::ZipFile (temp / "b1.zip").getNumEntries(), 0);
}

// Covers fields that come from JSON as well as those set afterwards, because a copy has to carry
// both.
TEST_F (Revisions, CopiesCarryEveryField)
{
    GenericProject revision (parse (R"({"id":9,"title":"t","mixdown":{"link":"l","file_name":"n"}})"), 3);
    revision.setAutoPush (true);
    revision.setMixdownFile (temp / "mix.wav");
    revision.setHash ("h");

    const GenericProject copy (revision);
    EXPECT_EQ (copy.getID(), 9);
    EXPECT_EQ (copy.getTitle(), "t");
    EXPECT_TRUE (copy.isAutoPush());
    EXPECT_EQ (copy.getMixdownFile(), temp / "mix.wav");
    EXPECT_EQ (copy.getHash(), "h");
    EXPECT_EQ (copy.getPrelistenURL(), "l");
    EXPECT_EQ (copy.getPrelistenName(), "n");
}

} // namespace GenericProjectTestFile
