// The questions the push asks from its worker (the full cloud), through the framework's alert
// windows as the desktop client shows them.

#include "client/net/KVAlertPresenter.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace AlertQuestionTestFile
{

namespace
{
    juce::AlertWindow* openQuestion()
    {
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }
}

TEST (AlertQuestion, WorkerWaitsForTheButtonChosenOnTheMessageThread)
{
    std::atomic<int> answer { -2 };
    ThreadPassingAnyFunction worker ([&answer]
    {
        answer = KVAlertPresenter::get().ask (juce::MessageBoxIconType::WarningIcon, "No more available storage space",
                                              "Your cloud is full", { "Upgrade", "Cancel" });
    }, "asking", false);
    worker.startThread();

    ASSERT_TRUE (kvtest::pumpUntil ([] { return openQuestion() != nullptr; }));
    EXPECT_EQ (openQuestion()->getName(), "No more available storage space");
    EXPECT_EQ (openQuestion()->getNumButtons(), 2);

    openQuestion()->triggerButtonClick ("Cancel");
    ASSERT_TRUE (kvtest::pumpUntil ([&answer] { return answer.load() != -2; }));
    EXPECT_EQ (answer.load(), 1);
    worker.waitForThreadToExit (1000);
}

TEST (AlertQuestion, WorkerToldToStopGivesTheQuestionUp)
{
    std::atomic<int> answer { -2 };
    ThreadPassingAnyFunction worker ([&answer]
    {
        answer = KVAlertPresenter::get().ask (juce::MessageBoxIconType::WarningIcon, "Question", "text", { "Yes", "No" });
    }, "asking", false);
    worker.startThread();

    ASSERT_TRUE (kvtest::pumpUntil ([] { return openQuestion() != nullptr; }));

    // The message thread waits for the worker without answering: the worker does not wait on.
    worker.signalThreadShouldExit();
    EXPECT_TRUE (worker.waitForThreadToExit (2000));
    EXPECT_EQ (answer.load(), -1);

    openQuestion()->exitModalState (0);
    kvtest::pumpFor (20);
}

} // namespace AlertQuestionTestFile
