// The plug-in's link client against the desktop client's own link server, running in a
// program of its own (two processes, loopback TCP): records are written by one code base and
// read by the other.

#include "support/plugin/LinkSession.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <thread>

extern char** environ;

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LinkEndToEndTestFile
{

#ifdef KV_LINK_DESKTOP

namespace
{
    /** The desktop end: started with pipes for its input and output; its output lines are
        collected by a reader thread. */
    class DesktopProgram
    {
    public:
        DesktopProgram()
        {
            int in[2], out[2];
            if (::pipe2 (in, O_CLOEXEC) != 0 || ::pipe2 (out, O_CLOEXEC) != 0)
                return;

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
            posix_spawn_file_actions_adddup2 (&actions, out[1], 1);

            char* argv[] = { const_cast<char*> (KV_LINK_DESKTOP), nullptr };
            if (posix_spawn (&pid, KV_LINK_DESKTOP, &actions, nullptr, argv, environ) != 0)
                pid = -1;
            posix_spawn_file_actions_destroy (&actions);

            ::close (in[0]);
            ::close (out[1]);
            input = in[1];
            output = out[0];
            reader = std::thread ([this] { readLines(); });
        }

        ~DesktopProgram()
        {
            if (input >= 0)
            {
                const char quit[] = "quit\n";
                [[maybe_unused]] auto written = ::write (input, quit, sizeof (quit) - 1);
                ::close (input);
            }

            if (pid > 0)
            {
                int status = 0;
                for (int i = 0; i < 500 && ::waitpid (pid, &status, WNOHANG) == 0; ++i)
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                if (::waitpid (pid, &status, WNOHANG) == 0)
                {
                    ::kill (pid, SIGKILL);
                    ::waitpid (pid, &status, 0);
                }
            }

            if (reader.joinable())
                reader.join();
            if (output >= 0)
                ::close (output);
        }

        /** The first output line starting with the prefix, waiting up to the time-out while
            pumping this process's messages; empty when none came. */
        juce::String waitForLine (const juce::String& prefix, int timeoutMs = 10000)
        {
            juce::String found;
            kvtest::pumpUntil ([&]
            {
                std::lock_guard<std::mutex> guard (lock);
                for (const auto& line : lines)
                    if (line.startsWith (prefix))
                    {
                        found = line;
                        return true;
                    }
                return false;
            }, timeoutMs);
            return found;
        }

        int port()   { return waitForLine ("port ").fromFirstOccurrenceOf (" ", false, false).getIntValue(); }

    private:
        void readLines()
        {
            std::string pending;
            char buffer[512];
            ssize_t got;

            while ((got = ::read (output, buffer, sizeof (buffer))) > 0)
            {
                pending.append (buffer, (size_t) got);
                for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
                {
                    std::lock_guard<std::mutex> guard (lock);
                    lines.add (juce::String::fromUTF8 (pending.substr (0, end).c_str()));
                    pending.erase (0, end + 1);
                }
            }
        }

        pid_t pid = -1;
        int input = -1, output = -1;
        std::thread reader;
        std::mutex lock;
        juce::StringArray lines;
    };

    struct LinkEndToEnd : public ::testing::Test
    {
        void SetUp() override
        {
            kvtest::resetPluginLink();
            port = desktop.port();
            ASSERT_GT (port, 0) << "the desktop end did not start";
            IpcClient::setServerPort (port);
            tracker = PresetsTracker::getInstance();
            ContactsManager::getInstance();
            manager = PluginsManager::getInstance();
        }

        void TearDown() override
        {
            kvtest::pumpFor (20);
            kvtest::resetPluginLink();
        }

        IpcClient& client()   { return *manager->getInterProcessConnection(); }

        kvtest::TempFolder homeFolder;
        kvtest::ScopedEnv homeEnv { "HOME", homeFolder.get().getFullPathName().toRawUTF8() };
        kvtest::ScopedEnv dataEnv { "XDG_DATA_HOME", (homeFolder.get().getFullPathName() + "/data").toRawUTF8() };
        DesktopProgram desktop;
        int port = 0;
        PresetsTracker* tracker = nullptr;
        PluginsManager* manager = nullptr;
    };
}

TEST_F (LinkEndToEnd, ThePluginGetsTheLoginLibraryAndContactsAndItsRequestsReachTheLibrary)
{
    ASSERT_TRUE (client().connectToSocket ("127.0.0.1", port, 2000));

    // The login, the feeds the plug-in asks for on it, and the contacts.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return manager->getUserId() == 7; }, 10000));
    EXPECT_FALSE (desktop.waitForLine ("call tags 1").isEmpty());
    EXPECT_FALSE (desktop.waitForLine ("call presets 1").isEmpty());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return tracker->accessTags().size() == 2 && tracker->getRecordWithId (12) != nullptr; }, 10000));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return ContactsManager::getInstance()->accessContacts().size() == 2; }, 10000));

    EXPECT_EQ (ContactsManager::getInstance()->accessContacts()[0].GetUserNik(), "anna");
    EXPECT_EQ (ContactsManager::getInstance()->accessContacts()[1].GetUserNik(), "bert");
    for (const int id : { 5, 9, 12 })
    {
        const auto record = tracker->getRecordWithId (id);
        ASSERT_NE (record, nullptr) << id;
        EXPECT_EQ (record->getName (false), "item" + juce::String (id) + ".wav");
    }

    KVMediaLibTag* house = nullptr;
    for (auto* tag : tracker->accessTags())
        if (tag->getValue() == "House")
            house = tag;
    ASSERT_NE (house, nullptr);
    EXPECT_EQ (house->getIdent(), 3);

    // Each request of the plug-in, as the library service hears it.
    const auto five = tracker->getRecordWithId (5);
    client().likePreset (5, true);
    EXPECT_FALSE (desktop.waitForLine ("call fav 5").isEmpty());
    client().setNewRatring (9, 4);
    EXPECT_FALSE (desktop.waitForLine ("call rate 9 4").isEmpty());
    client().sendBindTagTask (five.get(), house, true);
    EXPECT_FALSE (desktop.waitForLine ("call bind 5 3").isEmpty());
    client().sharePreset (12, true, true, { 31, 32 });
    EXPECT_FALSE (desktop.waitForLine ("call share 12 [31,32] 0").isEmpty());
    client().downloadPreset (9, true);
    EXPECT_FALSE (desktop.waitForLine ("call download [9] 1 0").isEmpty());
    client().downloadMultiPresets (77, { 5, 12 }, true);
    EXPECT_FALSE (desktop.waitForLine ("call download [5,12] 1 77").isEmpty());

    // A delete names a path inside the desktop's library folder.
    const auto path = five->GetItemAsFile (false).getFullPathName();
    ASSERT_TRUE (path.contains ("/Sound library/")) << path;
    client().deleteFileFromLib (path, 5);
    EXPECT_EQ (desktop.waitForLine ("call delete"), "call delete " + path + " 5");
}

#endif

} // namespace LinkEndToEndTestFile
