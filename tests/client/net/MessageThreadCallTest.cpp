#include "client/net/MessageThreadCall.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace MessageThreadCallTestFile
{

namespace
{
    // A worker that runs one body; the test stops and joins it.
    struct Caller : public juce::Thread
    {
        explicit Caller (std::function<void()> work) : juce::Thread ("MessageThreadCaller"), body (std::move (work)) {}
        ~Caller() override { stopThread (-1); }
        void run() override { body(); }
        std::function<void()> body;
    };

    struct Outcome
    {
        std::atomic<bool> returned { false }, answer { false }, ran { false }, ranOnMessageThread { false };

        std::function<void()> call()
        {
            return [this]
            {
                ranOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                ran = true;
            };
        }
    };
}

TEST (MessageThreadCall, AWorkerWaitsUntilItsCallHasRunOnTheMessageThread)
{
    Outcome outcome;
    Caller caller ([&]
    {
        outcome.answer = MessageThreadCall::runAndWait (outcome.call());
        // The call is over before the worker goes on.
        outcome.returned = outcome.ran.load();
    });
    caller.startThread();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! caller.isThreadRunning(); }));
    EXPECT_TRUE (outcome.answer);
    EXPECT_TRUE (outcome.returned);
    EXPECT_TRUE (outcome.ranOnMessageThread);
}

TEST (MessageThreadCall, AWorkerToldToStopGivesUpItsWaitingCallAndTheMessageThreadCanJoinIt)
{
    Outcome outcome;
    Caller caller ([&]
    {
        outcome.answer = MessageThreadCall::runAndWait (outcome.call());
        outcome.returned = true;
    });
    caller.startThread();
    juce::Thread::sleep (50);

    // The message thread joins the worker without running its queue meanwhile, as a cancel or
    // the program's end does.
    caller.signalThreadShouldExit();
    ASSERT_TRUE (caller.waitForThreadToExit (10000)) << "the worker kept waiting for the message thread";
    EXPECT_TRUE (outcome.returned);
    EXPECT_FALSE (outcome.answer);

    // The call, still queued, never runs.
    kvtest::pumpFor (100);
    EXPECT_FALSE (outcome.ran);
}

TEST (MessageThreadCall, AStepThatMustBeFinishedIsWaitedForEvenWhenTheWorkerIsToldToStop)
{
    Outcome outcome;
    Caller caller ([&]
    {
        MessageThreadCall::runToTheEnd (outcome.call());
        outcome.returned = outcome.ran.load();
    });
    caller.startThread();
    juce::Thread::sleep (50);
    caller.signalThreadShouldExit();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! caller.isThreadRunning(); }));
    EXPECT_TRUE (outcome.returned);
    EXPECT_TRUE (outcome.ranOnMessageThread);
}

TEST (MessageThreadCall, OnTheMessageThreadTheCallRunsAtOnce)
{
    Outcome outcome;
    EXPECT_TRUE (MessageThreadCall::runAndWait (outcome.call()));
    EXPECT_TRUE (outcome.ran);
    EXPECT_TRUE (outcome.ranOnMessageThread);
}

} // namespace MessageThreadCallTestFile
