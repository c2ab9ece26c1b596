#pragma once

// What the project benchmarks share: a generated project folder of mixed file sizes, timing
// and memory figures, and starting the peer programs they are compared with.

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace benchprojects
{
    using Clock = std::chrono::steady_clock;

    double secondsSince (Clock::time_point start)
    {
        return std::chrono::duration<double> (Clock::now() - start).count();
    }

    long peakResidentKB()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

    struct XorShift
    {
        std::uint64_t state;
        std::uint64_t next() { state ^= state << 13; state ^= state >> 7; state ^= state << 17; return state; }
    };

    void writeRandomFile (const juce::File& file, std::int64_t size, XorShift& random)
    {
        std::vector<std::uint64_t> block (1 << 17);   // 1 MB
        juce::FileOutputStream out (file);
        out.setPosition (0);
        out.truncate();

        while (size > 0)
        {
            for (auto& word : block)
                word = random.next();

            const auto n = (size_t) juce::jmin<std::int64_t> (size, (std::int64_t) (block.size() * sizeof (std::uint64_t)));
            out.write (block.data(), n);
            size -= (std::int64_t) n;
        }
    }

    /** Many small files in nested folders, some middle-sized ones, a few large ones. */
    std::int64_t generate (const juce::File& root, std::int64_t totalBytes)
    {
        XorShift random { 0x9e3779b97f4a7c15ULL };
        std::int64_t written = 0;
        int index = 0;

        auto add = [&] (const juce::String& folder, std::int64_t size)
        {
            auto file = root.getChildFile (folder).getChildFile ("file" + juce::String (index++) + ".wav");
            file.getParentDirectory().createDirectory();
            writeRandomFile (file, size, random);
            written += size;
        };

        const auto smallShare = totalBytes / 4;         // about 16,000 files of 1 to 64 KB
        while (written < smallShare)
            add ("Samples/kit" + juce::String (index / 200) + "/take" + juce::String (index % 7),
                 1024 + (std::int64_t) (random.next() % (63 * 1024)));

        const auto middleShare = smallShare + totalBytes * 2 / 5;   // 1 to 8 MB each
        while (written < middleShare)
            add ("Audio Files/bounce" + juce::String (index % 11),
                 (1 << 20) + (std::int64_t) (random.next() % (7 << 20)));

        const auto rest = totalBytes - written;          // four large files
        for (int i = 0; i < 4; ++i)
            add ("Freeze Files", rest / 4);

        return written;
    }

    /** Starts a program with its arguments (no shell), its output thrown away; -1 when it
        could not be started. */
    pid_t spawn (const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;
        for (const auto& a : arguments)
            argv.push_back (const_cast<char*> (a.c_str()));
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);

        pid_t pid = -1;
        if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
        return pid;
    }

    bool waitFor (pid_t pid)
    {
        int status = 0;
        return pid > 0 && waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
}
