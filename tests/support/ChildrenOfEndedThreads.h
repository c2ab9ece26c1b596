#pragma once

// Children that belong to nobody the program knows of, as a host makes them: a thread starts a
// long-lived process and ends at once, and the system hands the process to another thread of
// the same program (the first one alive, usually the message thread). A test runs this beside
// the code under test, then checks that every such child is still running and that its status
// is still there for the test to take: nobody else waited for it or signalled it.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace kvtest
{
    class ChildrenOfEndedThreads
    {
    public:
        /** Starts making children at once: one every few milliseconds, at most maxChildren. */
        explicit ChildrenOfEndedThreads (int maxChildren = 40, int everyMs = 5)
            : maker ([this, maxChildren, everyMs]
              {
                  for (int i = 0; i < maxChildren && ! stopped; ++i)
                  {
                      std::thread ([this]
                      {
                          char* arguments[] = { const_cast<char*> ("/bin/sleep"), const_cast<char*> ("30"), nullptr };
                          pid_t pid = 0;

                          if (::posix_spawn (&pid, arguments[0], nullptr, nullptr, arguments, environ) == 0)
                          {
                              const std::lock_guard<std::mutex> guard (lock);
                              children.push_back ((int) pid);
                          }
                      }).join();

                      std::this_thread::sleep_for (std::chrono::milliseconds (everyMs));
                  }
              })
        {
        }

        /** Whatever the test did, no child of these stays behind. */
        ~ChildrenOfEndedThreads()
        {
            stop();

            for (const auto pid : pids())
            {
                ::kill ((pid_t) pid, SIGKILL);
                int status = 0;
                while (::waitpid ((pid_t) pid, &status, 0) < 0 && errno == EINTR) {}
            }
        }

        /** Makes no more children. */
        void stop()
        {
            stopped = true;

            if (maker.joinable())
                maker.join();
        }

        std::vector<int> pids() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return children;
        }

        /** Every child still runs and is still a child of this program that nobody waited for. */
        ::testing::AssertionResult allRunning() const
        {
            for (const auto pid : pids())
            {
                int status = 0;
                const auto result = ::waitpid ((pid_t) pid, &status, WNOHANG);

                if (result != 0)
                    return ::testing::AssertionFailure() << "child " << pid << (result < 0 ? " was waited for by someone else"
                                                                                          : " had ended");
            }

            return ::testing::AssertionSuccess();
        }

        /** Ends every child with SIGTERM and waits for it: each must end by that signal, and its
            status must come to this wait. */
        ::testing::AssertionResult endAllAndTakeTheirStatus()
        {
            stop();
            const auto all = pids();
            {
                const std::lock_guard<std::mutex> guard (lock);
                children.clear();
            }

            for (const auto pid : all)
                ::kill ((pid_t) pid, SIGTERM);

            auto result = ::testing::AssertionSuccess();

            for (const auto pid : all)
            {
                int status = 0;
                pid_t waited = -1;
                while ((waited = ::waitpid ((pid_t) pid, &status, 0)) < 0 && errno == EINTR) {}

                if (waited != pid)
                    result = ::testing::AssertionFailure() << "the status of child " << pid << " was taken by someone else";
                else if (! WIFSIGNALED (status) || WTERMSIG (status) != SIGTERM)
                    result = ::testing::AssertionFailure() << "child " << pid << " did not end by our signal";
            }

            return result;
        }

    private:
        mutable std::mutex lock;
        std::vector<int> children;
        std::atomic<bool> stopped { false };
        std::thread maker;   // last: it starts at once and uses the members above
    };
}
