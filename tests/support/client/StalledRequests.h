#pragma once

// A server that stalls: the fake service holds the first request to each given path until
// the test releases them. A watchdog releases them after a while, so that a client that waits
// for the server fails its test instead of hanging it.

#include "support/KVTestUtils.h"
#include "support/client/FakeService.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kvtest
{
    /** How long the watchdog waits: a release by the watchdog would be taken for the client's
        own doing, so it waits well past what a loaded machine needs (no test waits for it), and
        longer still in sanitized builds, which run the client many times slower. */
    constexpr int stalledRequestsWatchdogSeconds = 20 * (sanitizedSlowdown > 1 ? 2 : 1);

    class StalledRequests
    {
    public:
        /** Holds the first request of each (method, path pattern) pair. */
        StalledRequests (FakeService& fake, const std::vector<std::pair<std::string, std::string>>& paths)
            : service (fake)
        {
            auto held = state;
            held->arrived.assign (paths.size(), false);

            std::vector<std::pair<std::string, std::regex>> patterns;
            for (const auto& [method, pattern] : paths)
                patterns.emplace_back (method, std::regex (pattern));

            service.beforeEachReply ([held, patterns] (const FakeRequest& request)
            {
                std::unique_lock<std::mutex> guard (held->lock);
                for (size_t i = 0; i < patterns.size(); ++i)
                {
                    if (held->arrived[i] || request.method != patterns[i].first
                        || ! std::regex_match (request.path, patterns[i].second))
                        continue;

                    held->arrived[i] = true;
                    held->changed.notify_all();
                    held->changed.wait (guard, [&held] { return held->released; });
                    return;
                }
            });

            watchdog = std::thread ([held]
            {
                std::unique_lock<std::mutex> guard (held->lock);
                held->changed.wait_for (guard, std::chrono::seconds (stalledRequestsWatchdogSeconds), [&held] { return held->ended; });
                held->released = true;
                held->changed.notify_all();
            });
        }

        StalledRequests (FakeService& fake, const std::string& method, const std::string& pattern)
            : StalledRequests (fake, { { method, pattern } }) {}

        ~StalledRequests()
        {
            {
                std::lock_guard<std::mutex> guard (state->lock);
                state->ended = state->released = true;
                state->changed.notify_all();
            }
            watchdog.join();
            service.beforeEachReply (nullptr);
        }

        /** Whether every held path has had its request. */
        bool haveArrived() const
        {
            std::lock_guard<std::mutex> guard (state->lock);
            for (bool arrived : state->arrived)
                if (! arrived)
                    return false;
            return true;
        }

        /** Whether the requests have been let go (by release() or by the watchdog). */
        bool areReleased() const
        {
            std::lock_guard<std::mutex> guard (state->lock);
            return state->released;
        }

        void release()
        {
            std::lock_guard<std::mutex> guard (state->lock);
            state->released = true;
            state->changed.notify_all();
        }

    private:
        struct State
        {
            std::mutex lock;
            std::condition_variable changed;
            std::vector<bool> arrived;
            bool released = false, ended = false;
        };

        FakeService& service;
        std::shared_ptr<State> state = std::make_shared<State>();
        std::thread watchdog;
    };
}
