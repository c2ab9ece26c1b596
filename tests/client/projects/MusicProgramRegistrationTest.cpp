#include "ProjectSession.h"

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace MusicProgramRegistrationTestFile
{

namespace
{
    // A task that keeps what it hears of transfers, so a test sees which transfer reports to it.
    struct ListeningPull : public ProjectPushPullTask
    {
        using ProjectPushPullTask::ProjectPushPullTask;

        void actionListenerCallback (const juce::String& message) override
        {
            if (message.startsWith ("Thread"))
                transferMessages.add (message);
            ProjectPushPullTask::actionListenerCallback (message);
        }

        juce::StringArray transferMessages;
    };

    struct MusicProgram : public ::testing::Test
    {
        /** Pushes a folder of the program and waits until the revision is registered. */
        void pushWith (KVSoftware program, const juce::String& folderName)
        {
            const auto song = s.folder (folderName);
            s.write (song.getChildFile ("a.nds"), folderName);
            GenericProject revision (song, 3, 0, 0, 7, {});
            auto* task = ProjectPushPullTask::RunProjectPushPullTask (revision, false, program);
            ASSERT_TRUE (s.waitFor ("Uploaded and registered " + juce::String (task->getTaskNumber())));
        }

        juce::File icon()
        {
            const auto file = s.folder ("icon.png");
            s.write (file, "png bytes");
            return file;
        }

        kvtest::ProjectSession s;
    };
}

TEST_F (MusicProgram, RegisteredProgramIsMarkedUsedUnlessTheUserDecidedByHand)
{
    KVSoftware first (0, "Nice DAW", "*.nds", "", juce::File(), {});
    first.setIconFile (icon().getFullPathName());
    pushWith (first, "First song");
    EXPECT_EQ (s.rows ("SELECT id, isUsed, isManual FROM SOFTWARES"), (kvtest::RawDb::Rows { { "70", "1", "0" } }));

    // The next program gets 71; the user has switched it off by hand already.
    ASSERT_EQ (kvtest::RawDb (kvtest::ClientSession::userDatabase()).exec ("INSERT INTO SOFTWARES VALUES(71,0,1)"), SQLITE_OK);
    pushWith (KVSoftware (0, "Other DAW", "*.nds", "", juce::File(), {}), "Second song");
    EXPECT_EQ (s.rows ("SELECT id, isUsed, isManual FROM SOFTWARES ORDER BY id"),
               (kvtest::RawDb::Rows { { "70", "1", "0" }, { "71", "0", "1" } }));
}

TEST_F (MusicProgram, IconTransferLivesOnTheWorkerAndReportsToNobody)
{
    GenericProject revision (s.folder ("pulled"), 3, 10, 0, 7, "h");
    auto* task = new ListeningPull (revision, s.folder ("pulled").getFullPathName(), false, false, nullptr, -1);
    ASSERT_TRUE (kvtest::pumpUntil ([task] { return kvtest::ProjectSession::service()->doesTaskNeedAbortion (task); }));

    const auto file = icon().getFullPathName();
    juce::StringArray names;
    std::atomic<bool> done { false };
    std::thread worker ([&]
    {
        for (int i = 0; i < 5; ++i)
            names.add (kvtest::ProjectSession::service()->uploadIconForDT (file, task));
        done = true;
    });

    // The message thread stays as ready as it can be, so a message from the transfer would be
    // delivered while the worker still waits for the transfer's end, and after it.
    while (! done)
        juce::dispatchNextMessageOnSystemQueue (true);
    worker.join();
    kvtest::pumpFor (100);

    EXPECT_EQ (names, juce::StringArray ({ "icon-icon.png", "icon-icon.png", "icon-icon.png", "icon-icon.png", "icon-icon.png" }));
    EXPECT_EQ (s.client.service.stored ("icons/icon.png"), "png bytes");
    EXPECT_TRUE (task->transferMessages.isEmpty()) << task->transferMessages.joinIntoString (" | ");
}

} // namespace MusicProgramRegistrationTestFile
