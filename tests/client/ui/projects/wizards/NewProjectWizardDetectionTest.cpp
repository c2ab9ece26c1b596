// How the new-project wizard recognises the music program of a folder. The directory's order
// of entries is the platform's: only outcomes that do not depend on it are asserted.

#include "NewProjectWizardFixture.h"

#include "client/model/db/DBWrapper.h"
#include "client/ui/projects/wizards/newproject/KVNSPProgramDetection.h"

#include <set>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace NewProjectWizardDetectionTestFile
{

namespace
{
    struct ProgramDetection : public kvtest::NewProjectWizard
    {
        int detect (const juce::File& folder)
        {
            DBWrapper database (kvtest::ClientSession::userDatabase());
            return KVNSPProgramDetection::detect (folder, &database);
        }
    };

    // Programs of the session: 2 Live (*.als, *.alc), 3 FL (*.flp), 4 Bitwig (*.bwproject),
    // 9 Audio (*.wav).
    struct Case
    {
        const char* name;
        std::vector<const char*> files;   // a name ending in "/" is an empty folder
        std::set<int> outcomes;           // 0 stands for every result of 0 or less
    };

    const Case cases[] = {
        { "a project file at the top", { "a.bwproject", "notes.txt", "take.wav" }, { 4 } },
        { "a folder named like a project", { "Live Set.als/data.bin" }, { 2 } },
        { "a hidden project file", { ".backup.flp" }, { 3 } },
        { "upper-case extension of a project", { "BEAT.FLP" }, { 3 } },
        { "wave files only", { "a.wav", "b.wav" }, { 9 } },
        { "upper-case wave files only", { "A.WAV", "B.WAV" }, { 9 } },
        { "a project below entries of no program", { "notes.txt", "sub/deeper/song.als" }, { 2 } },
        { "wave files beside a project below: one of the two", { "a.wav", "sub/song.als" }, { 9, 2 } },
        { "nothing known", { "notes.txt", "sub/readme.md" }, { 0 } },
        { "an empty folder", { "" }, { 0 } },
        { "an empty sub-folder", { "sub/" }, { 0 } },
    };
}

TEST_F (ProgramDetection, OutcomesThatDoNotDependOnTheDirectoryOrder)
{
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto folder = s.folder ("Detect/" + juce::String (++n));
        folder.createDirectory();
        for (auto* name : c.files)
        {
            const juce::String entry (name);
            if (entry.isEmpty())
                continue;
            if (entry.endsWith ("/"))
                folder.getChildFile (entry.dropLastCharacters (1)).createDirectory();
            else
                write (folder.getChildFile (entry), "x");
        }

        const int result = juce::jmax (0, detect (folder));
        EXPECT_EQ (c.outcomes.count (result), 1u) << "got " << result;

        // The program found is marked used, by hand.
        if (result > 0)
            EXPECT_EQ (rows ("SELECT isUsed, isManual FROM SOFTWARES WHERE id=" + std::to_string (result)),
                       (std::vector<std::vector<std::string>> { { "1", "1" } }));
    }
    // Nothing else was marked.
    EXPECT_EQ (rows ("SELECT id FROM SOFTWARES ORDER BY id"), (std::vector<std::vector<std::string>> { { "2" }, { "3" }, { "4" }, { "9" } }));
}

TEST_F (ProgramDetection, WithoutAProgramForWaveFilesEveryUnknownEntryCountsAsAudio)
{
    global_softwares.clear();
    global_softwares.set (2, KVSoftware (2, "Live", "*.als", "", {}, {}));

    struct Local { const char* name; std::vector<const char*> files; int outcome; };
    const Local local[] = {
        { "entries of no program end the search at the top", { "notes.txt", "sub/song.als" }, 0 },
        { "a project at the top still counts", { "notes.txt", "song.als" }, 2 },
    };

    int n = 0;
    for (const auto& c : local)
    {
        SCOPED_TRACE (c.name);
        const auto folder = s.folder ("NoAudio/" + juce::String (++n));
        for (auto* name : c.files)
            write (folder.getChildFile (name), "x");
        EXPECT_EQ (juce::jmax (0, detect (folder)), c.outcome);
    }
}

} // namespace NewProjectWizardDetectionTestFile
