#include "client/app/StatusItem.h"
#include "client/net/ServerTask.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProgressBarPanelTestFile
{

namespace
{
    // A task without work of its own: it sits in the panel until it is cancelled.
    struct IdleTask : public ServerTask
    {
        explicit IdleTask (bool* deletedFlag = nullptr)
            : ServerTask ("idle", downloadProgress, nullptr, {}, -1), deleted (deletedFlag)
        {
            row = new TaskComponent (this);
            TaskPanel::getInstance()->addTask (row);
        }

        ~IdleTask() override
        {
            if (deleted != nullptr)
                *deleted = true;
        }

        void abort() override { delete this; }

        bool* deleted;
    };
}

class ProgressBarPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        indicator = ProgressBarPanel::getInstance();
        indicator->setBounds (0, 0, 45, 45);  // as the header places it
        indicator->addToDesktop (0);           // a real window, as inside the header
    }

    void TearDown() override
    {
        while (TaskPanel::getInstance()->getNumRows() > 0)
            TaskPanel::getInstance()->endFirstOne();

        TaskPanel::deleteInstance();
        ProgressBarPanel::deleteInstance();
        StatusItem::deleteInstance();
    }

    /** The value the ring is bound to, as it offers it to assistive technology. */
    double shownProgress() const
    {
        auto* bar = indicator->getProgressBar();
        return bar != nullptr ? bar->getAccessibilityHandler()->getValueInterface()->getCurrentValue() : -1.0;
    }

    ProgressBarPanel* indicator = nullptr;
};

TEST_F (ProgressBarPanelTest, FirstTaskShowsTheRingWithTheCountAndTheCancelButtonOnTop)
{
    EXPECT_FALSE (indicator->isVisible());
    EXPECT_EQ (indicator->getProgressBar(), nullptr);

    new IdleTask();
    new IdleTask();

    EXPECT_TRUE (indicator->isVisible());
    ASSERT_NE (indicator->getProgressBar(), nullptr);
    EXPECT_EQ (indicator->getCountLabel().getText(), "2");

    const auto* bar = indicator->getProgressBar();
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, 0, 46, 46));
    EXPECT_EQ (bar->findColour (juce::ProgressBar::foregroundColourId), PROGRESS_BAR_FOREGROUND);
    EXPECT_EQ (bar->findColour (juce::ProgressBar::backgroundColourId), PROGRESS_BAR_BACKGROUND);
    EXPECT_EQ (indicator->getCancelButton().getBounds(), juce::Rectangle<int> (15, 15, 16, 16));
    EXPECT_EQ (indicator->getCountLabel().getBounds(), indicator->getLocalBounds());
    EXPECT_EQ (indicator->getCountLabel().getName(), "left_label");
    EXPECT_EQ (indicator->getCancelButton().getName(), "scanning");

    // The bar at the bottom, the button on top.
    EXPECT_EQ (indicator->getIndexOfChildComponent (bar), 0);
    EXPECT_EQ (indicator->getIndexOfChildComponent (&indicator->getCancelButton()), indicator->getNumChildComponents() - 1);

    // Invisible until hovered: the normal state has no picture, the hovered one has the cross.
    EXPECT_FALSE (indicator->getCancelButton().getNormalImage().isValid());
    EXPECT_TRUE (indicator->getCancelButton().getOverImage().isValid());
}

TEST_F (ProgressBarPanelTest, EndingTasksCountsDownAndTheRingFollowsTheOldestTask)
{
    for (const double done : { 0.25, 0.5, 0.75 })
        (new IdleTask())->downloadProgress = done;

    // The ring takes the oldest task's progress on the message thread, within a tick.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return shownProgress() == 0.25; }, 2000));

    TaskPanel::getInstance()->endFirstOne();
    EXPECT_EQ (indicator->getCountLabel().getText(), "2");
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return shownProgress() == 0.5; }, 2000));
    EXPECT_TRUE (indicator->isVisible());

    TaskPanel::getInstance()->endFirstOne();
    TaskPanel::getInstance()->endFirstOne();
    EXPECT_FALSE (indicator->isVisible());
    EXPECT_EQ (indicator->getProgressBar(), nullptr);
    EXPECT_EQ (indicator->getNumChildComponents(), 0);  // an empty indicator paints only its background

    // The counters started again.
    new IdleTask();
    EXPECT_EQ (indicator->getCountLabel().getText(), "1");
}

TEST_F (ProgressBarPanelTest, EndOneWithoutACountedTaskClearsTheCount)
{
    indicator->endOne (*TaskPanel::getInstance());
    EXPECT_EQ (indicator->getCountLabel().getText(), "");
    EXPECT_FALSE (indicator->isVisible());
}

TEST_F (ProgressBarPanelTest, CancelButtonCancelsTheFirstTaskAndHidesWhenNoneIsLeft)
{
    bool firstDeleted = false, secondDeleted = false;
    new IdleTask (&firstDeleted);
    new IdleTask (&secondDeleted);

    indicator->getCancelButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return firstDeleted; }));
    EXPECT_FALSE (secondDeleted);
    EXPECT_TRUE (indicator->isVisible());

    indicator->getCancelButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return secondDeleted; }));
    EXPECT_FALSE (indicator->isVisible());
}

TEST_F (ProgressBarPanelTest, FailedTasksAreNotCountedAndOnlyFailedOnesTurnTheRingRed)
{
    bool firstDeleted = false, failedDeleted = false;
    auto* failing = new IdleTask (&failedDeleted);
    new IdleTask (&firstDeleted);
    failing->downloadProgress = 0.25;
    EXPECT_EQ (indicator->getCountLabel().getText(), "2");

    // The failed task is no longer counted, and the ring follows the task still at work.
    failing->setFailed ("Failed: gone");
    EXPECT_EQ (indicator->getCountLabel().getText(), "1");
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return shownProgress() == 0.0; }, 2000));
    EXPECT_EQ (indicator->getProgressBar()->findColour (juce::ProgressBar::foregroundColourId), PROGRESS_BAR_FOREGROUND);
    EXPECT_EQ (indicator->getProgressBar()->getTooltip(), "A task failed");

    // Only the failed one left: a full red ring with "!"; its cross closes the failed row.
    indicator->getCancelButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return firstDeleted; }));
    EXPECT_TRUE (indicator->isVisible());
    EXPECT_EQ (indicator->getCountLabel().getText(), "!");
    EXPECT_EQ (indicator->getProgressBar()->findColour (juce::ProgressBar::foregroundColourId), PROGRESS_BAR_FAILED);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return shownProgress() == 1.0; }, 2000));
    EXPECT_FALSE (failedDeleted);

    indicator->getCancelButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return failedDeleted; }));
    EXPECT_FALSE (indicator->isVisible());
    EXPECT_EQ (indicator->getCountLabel().getText(), "");
}

TEST_F (ProgressBarPanelTest, ShowBringsTheEmptyIndicatorUp)
{
    indicator->show();
    EXPECT_TRUE (indicator->isVisible());
    EXPECT_EQ (indicator->getNumChildComponents(), 0);
}

} // namespace ProgressBarPanelTestFile
