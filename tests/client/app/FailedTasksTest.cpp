// A pull that fails, in the running application on a desktop with no tray and no notification
// service: the failed task is shown as failed in its row, in the header's ring and on the state
// line of the popup the header opens, nothing counts it as running (closing the window quits
// without asking), and a service that refuses the connection is named as unreachable, in the
// row and in a notice.

#include "NoIconDesktopFixture.h"

#include "client/net/ServerTask.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "support/ProgressBarTimer.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FailedTasksTestFile
{

namespace
{
    struct FailedTasks : public kvtest::NoIconDesktop
    {
        ~FailedTasks() override
        {
            s.app.reset();
        }

        /** The person logs in where an earlier run found Ardour in use, opens Load project
            and presses "Pull" on r900's row. */
        void startAndPull (const std::function<void()>& beforeThePull = {})
        {
            projects.setProjectList (kvtest::nightDriveProjectList);
            ASSERT_NO_FATAL_FAILURE (startWithoutAnIcon());
            ASSERT_NO_FATAL_FAILURE (markArdourUsed());
            access().openProjectTree();
            IProjectManager::GetManager()->updateProjectsInfo();   // as Load project asks for the list

            auto* row = revisionRowInLoadProject ("Pull");
            ASSERT_NE (row, nullptr);
            if (beforeThePull)
                beforeThePull();
            clickInWindow (*row->getActionButton());
        }

        /** The panel's one row, once its task has failed. */
        static TaskComponent* failedRow()
        {
            auto* panel = TaskPanel::getInstanceWithoutCreating();
            if (panel == nullptr || panel->getNumRows() != 1)
                return nullptr;
            auto* row = panel->getRow (0);
            return row->getTask() != nullptr && row->getTask()->isFailed() && row->isShownAsFailed() ? row : nullptr;
        }
    };
}

TEST_F (FailedTasks, AFailedPullIsShownAsFailedCountsAsNothingRunningAndTheCloseButtonQuitsWithoutAsking)
{
    s.session.service.on ("GET", "/api/projects/9/branches/90/900",
                          FakeReply::json (R"({"success": false, "error": "This revision is no longer on the service"})"));
    ASSERT_NO_FATAL_FAILURE (startAndPull());

    // The row says why, in the colour of a failure, and offers to close it.
    ASSERT_TRUE (kvtest::pumpUntil ([] { return failedRow() != nullptr; }, 20000));
    auto* row = failedRow();
    EXPECT_EQ (row->getStatusLabel().getText(), "Failed: This revision is no longer on the service");
    EXPECT_EQ (row->getStatusLabel().findColour (juce::Label::textColourId), TaskComponent::failedTextColour);
    EXPECT_FALSE (row->getProgressBar().isVisible());
    EXPECT_FALSE (row->isFollowingProgress()) << "nothing moves in a failed row";
    EXPECT_EQ (row->getCancelButton().getButtonText(), "Close");
    EXPECT_EQ (TaskPanel::getInstance()->getNumActive(), 0);
    EXPECT_TRUE (item().isUpToDate());

    // The header's ring counts nothing running: it is full and red with "!" in its middle.
    auto* ring = ProgressBarPanel::getInstanceWithoutCreating();
    ASSERT_NE (ring, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([ring] { return ring->isShowing() && ring->getCountLabel().getText() == "!"; }, 3000))
        << ring->getCountLabel().getText();
    ASSERT_NE (ring->getProgressBar(), nullptr);
    EXPECT_EQ (ring->getProgressBar()->findColour (juce::ProgressBar::foregroundColourId), PROGRESS_BAR_FAILED);
    EXPECT_EQ (ring->getProgressBar()->getTooltip(), "A task failed");
    EXPECT_FALSE (kvtest::progressBarTicks (*ring->getProgressBar())) << "the full ring moves no more";
    kvtest::pumpFor (300);
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindow-APullFailed");

    // The popup's state line says so, not "Working on your files".
    ASSERT_NO_FATAL_FAILURE (openThePopupFromTheHeader());
    EXPECT_EQ (popup().getStateLine(), "A task failed");
    EXPECT_TRUE (popup().showsFailure());
    EXPECT_FALSE (popup().getBusyIndicator().isVisible());
    EXPECT_TRUE (row->isShowing());
    kvtest::writeScreenshot (popup(), "StatusPopup-APullFailed");
    ASSERT_NO_FATAL_FAILURE (closeThePopupFromTheHeader());

    // Without an icon the close button quits, and asks nothing: no task runs.
    s.app->launchWindow->closeButtonPressed();
    EXPECT_EQ (s.app->quitRequests, 1);
    EXPECT_TRUE (s.alerts.asked.isEmpty()) << s.alerts.asked.joinIntoString (" / ");

    // Closed by the person with the ring's cross, the failed row goes and with it the ring; the
    // state line is back.
    clickInWindow (ring->getCancelButton());
    ASSERT_TRUE (kvtest::pumpUntil ([] { return TaskPanel::getInstance()->getNumRows() == 0; }, 3000));
    EXPECT_FALSE (ring->isVisible());
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return popup().getStateLine() == "Ready to roll"; }, 3000)) << popup().getStateLine();
    EXPECT_FALSE (popup().showsFailure());
}

TEST_F (FailedTasks, APullWhileTheServiceRefusesConnectionsSaysTheServiceCannotBeReached)
{
    // The service goes away while the client runs; the person pulls.
    ASSERT_NO_FATAL_FAILURE (startAndPull ([this] { s.session.service.stop(); }));

    ASSERT_TRUE (kvtest::pumpUntil ([] { return failedRow() != nullptr; }, 20000));
    EXPECT_EQ (failedRow()->getStatusLabel().getText(), "Failed: the service cannot be reached");
    EXPECT_EQ (TaskPanel::getInstance()->getNumActive(), 0);

    // The notice that no desktop service showed waits in the popup.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return header().getNewNoticeMark().isShowing(); }, 5000));
    ASSERT_NO_FATAL_FAILURE (openThePopupFromTheHeader());
    EXPECT_TRUE (keptRowTexts().contains ("No connection! The Korvanthell service cannot be reached. Check the connection and try again."))
        << keptRowTexts().joinIntoString (" / ");
    EXPECT_EQ (popup().getStateLine(), "A task failed");
    kvtest::writeScreenshot (popup(), "StatusPopup-TheServiceCannotBeReached");
    ASSERT_NO_FATAL_FAILURE (closeThePopupFromTheHeader());
}

} // namespace FailedTasksTestFile
