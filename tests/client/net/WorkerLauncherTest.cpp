/*
 * Starts workers through WorkerLauncher and checks the two ways they end: reaped by the message
 * thread after their work, or stopped and joined together by stopAll(). The launcher's state is
 * shared by the whole process, so a test that stops it has to open it again.
 */
#include "client/net/ThreadsManager.h"
#include "client/net/Web.h"
#include "client/net/WorkerLauncher.h"
#include "support/KVTestUtils.h"
#include "support/client/FakeService.h"
#include "support/client/StalledRequests.h"

#include <gtest/gtest.h>

#include <atomic>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace WorkerLauncherTestFile
{

TEST (WorkerLauncher, AnEndedWorkerIsReapedOnTheMessageThread)
{
    // Makes sure the reaper exists before a worker can end.
    ThreadsManager::getInstance();
    std::atomic<bool> ran { false };
    ASSERT_TRUE (WorkerLauncher::start ("Short work", [&ran] { ran = true; }));
    // The count falls only when the message thread runs, hence the pumping.
    ASSERT_TRUE (kvtest::pumpUntil ([] { return WorkerLauncher::numLive() == 0; }));
    EXPECT_TRUE (ran);
}

TEST (WorkerLauncher, StopAllAbandonsTheWaitingCallsJoinsEveryWorkerAndStartsNoMore)
{
    ThreadsManager::getInstance();
    FakeService service;
    service.on ("GET", "/api/slow/\\d", FakeReply::json ("{}"));
    kvtest::StalledRequests stalled (service, { { "GET", "/api/slow/1" }, { "GET", "/api/slow/2" } });

    std::atomic<int> abandoned { 0 }, stopSeen { 0 };
    for (const char* path : { "/api/slow/1", "/api/slow/2" })
    {
        // The address is copied because path changes with each turn. The counters can be captured
        // by reference, since stopAll() joins the workers while they still exist.
        ASSERT_TRUE (WorkerLauncher::start ("Slow call", [&, url = service.site() + path]
        {
            try
            {
                WEB::GET (url, {}, {}, 30);
            }
            catch (WEB::Exception&)
            {
                ++abandoned;
            }
            if (WorkerLauncher::stopRequested())
                ++stopSeen;
        }));
    }
    // Both calls must be waiting inside GET before the stop, or it would not show that waiting
    // calls are given up.
    ASSERT_TRUE (kvtest::pumpUntil ([&stalled] { return stalled.haveArrived(); }));
    EXPECT_EQ (WorkerLauncher::numLive(), 2);
    EXPECT_FALSE (WorkerLauncher::stopRequested()) << "the message thread is no worker";

    WorkerLauncher::stopAll();
    EXPECT_FALSE (stalled.areReleased()) << "the stop waited for the server";
    EXPECT_EQ (WorkerLauncher::numLive(), 0);
    // Final by now, as both workers have been joined.
    EXPECT_EQ (abandoned.load(), 2);
    EXPECT_EQ (stopSeen.load(), 2);

    // Their end announcements, still queued, find nothing to delete again.
    kvtest::pumpFor (50);

    std::atomic<bool> ran { false };
    EXPECT_FALSE (WorkerLauncher::start ("Late work", [&ran] { ran = true; }));
    // Also needed by any later test that starts a worker.
    WorkerLauncher::open();
    ASSERT_TRUE (WorkerLauncher::start ("Later work", [&ran] { ran = true; }));
    ASSERT_TRUE (kvtest::pumpUntil ([] { return WorkerLauncher::numLive() == 0; }));
    EXPECT_TRUE (ran);
}

} // namespace WorkerLauncherTestFile
