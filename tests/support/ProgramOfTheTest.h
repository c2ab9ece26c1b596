#pragma once

// Another program a test starts beside the program under test (a system tray, a session bus
// daemon), which must not outlive the test: a tray left running stays on the display, where
// the tests that run after it there would meet it. It is killed and waited for by its process
// id when this object goes, whether the test passed, failed or returned early; and the kernel
// kills it when the test program ends without unwinding (a crash, CTest's time limit).

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kvtest
{
    class ProgramOfTheTest
    {
    public:
        /** Starts the program (looked for on PATH unless it names a path) with the arguments,
            its standard streams on /dev/null. */
        explicit ProgramOfTheTest (const std::vector<std::string>& command)
        {
            if (command.empty())
                return;
            const auto path = locate (command[0]);
            if (path.empty())
                return;

            // Everything the child uses is made before the fork: between fork and exec a child
            // of a program with threads may only make plain system calls.
            std::vector<std::string> words (command);
            std::vector<char*> argv;
            for (auto& word : words)
                argv.push_back (word.data());
            argv.push_back (nullptr);
            const int nothing = ::open ("/dev/null", O_RDWR | O_CLOEXEC);
            const pid_t parent = ::getpid();

            pid = ::fork();
            if (pid == 0)
            {
                // Killed when the test program's thread that started it ends (the test's own
                // thread: its end is the program's end); and not started at all when the test
                // program has already gone.
                ::prctl (PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent)
                    ::_exit (127);
                if (nothing >= 0)
                {
                    ::dup2 (nothing, 0);
                    ::dup2 (nothing, 1);
                    ::dup2 (nothing, 2);
                }
                ::execv (path.c_str(), argv.data());
                ::_exit (127);
            }
            if (nothing >= 0)
                ::close (nothing);
            if (pid < 0)
                pid = 0;
        }

        ~ProgramOfTheTest() { end(); }

        ProgramOfTheTest (const ProgramOfTheTest&) = delete;
        ProgramOfTheTest& operator= (const ProgramOfTheTest&) = delete;

        bool started() const { return pid > 0; }
        pid_t processId() const { return pid; }

        /** Whether it still runs (it has not ended, nor been ended). */
        bool isRunning()
        {
            if (pid <= 0)
                return false;
            int status = 0;
            if (::waitpid (pid, &status, WNOHANG) != pid)
                return true;
            pid = 0;
            return false;
        }

        /** Kills it and waits until it has gone; nothing when it is not running. */
        void end()
        {
            if (pid <= 0)
                return;
            ::kill (pid, SIGKILL);
            int status = 0;
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
            pid = 0;
        }

    private:
        static std::string locate (const std::string& name)
        {
            if (name.find ('/') != std::string::npos)
                return ::access (name.c_str(), X_OK) == 0 ? name : std::string();

            const char* path = std::getenv ("PATH");
            std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
            size_t start = 0;
            while (start <= folders.size())
            {
                const auto end = std::min (folders.find (':', start), folders.size());
                const auto folder = folders.substr (start, end - start);
                const auto candidate = (folder.empty() ? std::string (".") : folder) + "/" + name;
                if (::access (candidate.c_str(), X_OK) == 0)
                    return candidate;
                start = end + 1;
            }
            return {};
        }

        pid_t pid = 0;
    };
}
