/*
 * Exercises the panel that runs and shows the client's tasks: how many work at once, what becomes
 * of queued, cancelled and failed ones, and how the rows are laid out. Each test task hands its
 * row to the panel singleton when built, and its worker writes the task's name into a shared log
 * once its body begins. The tests play the message thread: they pump its queue until the log, a
 * label or the row count shows the awaited state. A task deletes itself in abort(), so the raw
 * pointers the tests hold are good only until that task ends.
 */
#include "client/app/StatusItem.h"
#include "client/net/ServerTask.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/net/ThreadPassingAnyFunction.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "support/KVTestUtils.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace TaskPanelTestFile
{

namespace
{
    // What the tasks' workers did, in the order they did it.
    struct WorkLog
    {
        void add (const juce::String& name)
        {
            // Several workers may log at once while the test reads, so both sides take the lock.
            std::lock_guard<std::mutex> guard (lock);
            started.add (name);
        }

        // Returns a copy made under the lock, so the caller can examine it while workers go on
        // adding.
        juce::StringArray get()
        {
            std::lock_guard<std::mutex> guard (lock);
            return started;
        }

        std::mutex lock;
        juce::StringArray started;
    };

    // Records its own deletion in a flag it shares with the task and the test, so the flag can
    // still be read when both worker and task are gone.
    struct WatchedWorker : public ThreadPassingAnyFunction
    {
        WatchedWorker (std::function<void()> f, const juce::String& name, std::shared_ptr<std::atomic<bool>> flag)
            : ThreadPassingAnyFunction (std::move (f), name, false), deleted (std::move (flag)) {}
        ~WatchedWorker() override { *deleted = true; }
        std::shared_ptr<std::atomic<bool>> deleted;
    };

    // A task as the services make them: worker and row built in the constructor, the row handed
    // to the panel, and abort() having the task deleted. Its work runs until the task goes.
    struct TestTask : public ServerTask
    {
        // endItself and failAndStop leave the worker's body at once; the other three stay in its
        // loop until the worker is told to stop.
        enum class Work { waitUntilEnded, reportThenWait, endItself, reportUntilEnded, failAndStop };

        // The row is handed over last, when both the worker and the row exist.
        TestTask (const juce::String& name, std::shared_ptr<WorkLog> startLog, Work work = Work::waitUntilEnded)
            : ServerTask (name, downloadProgress, nullptr, {}, -1), log (std::move (startLog))
        {
            // The body gets its own share of the log, so it need not reach it through the task.
            auto l = log;
            // workerDeleted is already set here, because member initialisers run before the
            // constructor's body.
            worker = new WatchedWorker ([this, l, name, work]
            {
                // Logged before any other step, so a name in the log means only that the body
                // began, not that it is still running.
                l->add (name);
                if (work == Work::endItself)
                {
                    // This deletes the task from within its own worker, so the body must return
                    // without touching a member again.
                    abort();
                    return;
                }
                if (work == Work::failAndStop)
                {
                    // As the services' work fails: it says why and returns; the row stays.
                    setFailed ("Failed: " + name + " went wrong");
                    return;
                }
                if (work == Work::reportThenWait)
                    setMessage ("Working on it");
                // The loop checks for the stop signal between sleeps of a millisecond or two, so
                // an ended worker leaves it quickly.
                for (int step = 0; ! juce::Thread::currentThreadShouldExit(); ++step)
                {
                    if (work == Work::reportUntilEnded)
                        setMessage ("Step " + juce::String (step));
                    juce::Thread::sleep (work == Work::reportUntilEnded ? 1 : 2);
                }
            }, "TestTask " + name, workerDeleted);

            row = new TaskComponent (this);
            // Called on whichever thread makes the task. From the message thread the row is in the
            // panel on return; from a worker it arrives once the message queue runs.
            TaskPanel::getInstance()->addTask (row);
        }

        // The task must therefore come from new, and no pointer to it may be used after this call.
        void abort() override { delete this; }

        std::shared_ptr<WorkLog> log;
        // Tests copy this pointer before the task ends, since the member itself goes with the
        // task.
        std::shared_ptr<std::atomic<bool>> workerDeleted = std::make_shared<std::atomic<bool>> (false);
    };

    // A task with neither worker nor row, to look at the numbering alone.
    struct BareTask : public ServerTask
    {
        // Its abort() deletes nothing, so unlike TestTask it may live on the stack or in a
        // unique_ptr.
        BareTask() : ServerTask ("bare", uploadProgress, nullptr, {}, -1) {}
        void abort() override {}
    };

    // Makes an event with c as both its target and its origin, so that a test can call mouseEnter
    // and mouseExit directly without moving a real pointer.
    juce::MouseEvent hoverAt (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, {}, now, 0, false);
    }
}

// The panel, progress and status singletons are deleted after each test, and the log belongs to
// the fixture object, which GoogleTest makes anew, so no test sees another's rows or names.
class TaskPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = TaskPanel::getInstance();
        // The layout tests count on this width: the rows take it over.
        panel->setSize (363, 600);
    }

    void TearDown() override
    {
        // Remaining tasks are ended while the panel and the status item still exist, before the
        // singletons below are deleted.
        while (panel->getNumRows() > 0)
            panel->endFirstOne();

        TaskPanel::deleteInstance();
        ProgressBarPanel::deleteInstance();
        StatusItem::deleteInstance();
    }

    // The test doesn't own the result: the task lives until it is aborted, cancelled through its
    // row or ended by the panel.
    TestTask* add (const juce::String& name, TestTask::Work work = TestTask::Work::waitUntilEnded)
    {
        return new TestTask (name, log, work);
    }

    /** Makes the task on a worker of its own, as the services' workers do, and waits for that
        worker without running the message thread's queue: a worker that waited for the message
        thread would never end here. False when it did not end. */
    bool addOnAWorker (const juce::String& name, TestTask*& made)
    {
        // Set after made is written, so a true value means the task is complete.
        std::atomic<bool> done { false };
        std::thread maker ([&] { made = add (name); done = true; });
        for (int i = 0; i < 500 && ! done; ++i)
            juce::Thread::sleep (10);
        // Read before the queue is pumped: a worker that finishes only thanks to the pumping below
        // still counts as held up. The loop above allows it 500 waits of 10 ms, about five
        // seconds.
        const bool ended = done.load();
        // A worker stuck on the message thread is let go, so that the test can end.
        kvtest::pumpUntil ([&] { return done.load(); });
        // The thread refers to locals of this method, so it must be over before the method
        // returns.
        maker.join();
        return ended;
    }

    // Reads what the row shows, which can lag behind the task's getStatusText() when a text has
    // yet to pass through the message queue. Tests pump for it in those cases.
    juce::String labelOf (TestTask* task) const { return task->getRow()->getStatusLabel().getText(); }

    bool hasStarted (const juce::String& name) { return log->get().contains (name); }

    TaskPanel* panel = nullptr;
    std::shared_ptr<WorkLog> log = std::make_shared<WorkLog>();
};

TEST_F (TaskPanelTest, ThreeTasksRunAndTheFourthWaitsUntilOneEnds)
{
    auto* a = add ("a");
    auto* b = add ("b");
    auto* c = add ("c");
    auto* d = add ("d");

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return log->get().size() == 3; }));
    // Gives a fourth worker time to show up in the log, if one were wrongly started.
    kvtest::pumpFor (50);

    for (auto* task : { a, b, c })
    {
        EXPECT_TRUE (panel->isRunning (task));
        EXPECT_EQ (task->getStatusText(), "Starting...");
        EXPECT_EQ (labelOf (task), "Starting...");
    }

    EXPECT_FALSE (hasStarted ("d"));
    EXPECT_TRUE (panel->isQueued (d));
    EXPECT_EQ (d->getStatusText(), "Queued...");
    EXPECT_EQ (labelOf (d), "Queued...");
    EXPECT_EQ (panel->getNumRows(), 4);

    // Ending a running task frees its place, which the queued "d" takes.
    b->abort();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return hasStarted ("d"); }));
    EXPECT_TRUE (panel->isRunning (d));
    EXPECT_EQ (d->getStatusText(), "Starting...");
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return labelOf (d) == "Starting..."; }));
    EXPECT_EQ (panel->getNumRows(), 3);
    // Rows keep the order of adding and close up: without "b", "c" moves from index 2 to 1 and "d"
    // from 3 to 2.
    EXPECT_EQ (panel->getRow (0)->getTask(), a);
    EXPECT_EQ (panel->getRow (1)->getTask(), c);
    EXPECT_EQ (panel->getRow (2)->getTask(), d);
}

TEST_F (TaskPanelTest, QueuedTasksStartInTheOrderTheyWereAdded)
{
    juce::Array<TestTask*> running;
    for (auto name : { "r1", "r2", "r3" })
        running.add (add (name));
    for (auto name : { "q1", "q2", "q3", "q4", "q5" })
        add (name);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return log->get().size() == 3; }));

    // End the oldest row each time; every end lets exactly one more task start.
    for (int started = 4; started <= 8; ++started)
    {
        // The ended row is at first one of r1 to r3, then a queued task that has since started:
        // ending r1, r2, r3, q1 and q2 in turn lets in q1 to q5.
        panel->endFirstOne();
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return log->get().size() == started; }));
    }

    // The first three start together, in any order; the queued ones one by one, in order.
    const auto order = log->get();
    // Joining from index 3 leaves out the first three names, whose order depends on the thread
    // scheduler.
    EXPECT_EQ (order.joinIntoString (" ", 3), "q1 q2 q3 q4 q5");
}

TEST_F (TaskPanelTest, CancellingAQueuedTaskThroughItsRowStartsNothingElse)
{
    add ("a");
    add ("b");
    add ("c");
    auto* queued = add ("d");
    auto* alsoQueued = add ("e");
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return log->get().size() == 3; }));

    // triggerClick() only posts the click, so the row goes once the queue is pumped.
    queued->getRow()->getCancelButton().triggerClick();

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return panel->getNumRows() == 4; }));
    kvtest::pumpFor (50);
    // A queued task held no place, so its going must not let "e" in.
    EXPECT_EQ (log->get().size(), 3);
    EXPECT_TRUE (panel->isQueued (alsoQueued));
    EXPECT_FALSE (hasStarted ("d"));
}

TEST_F (TaskPanelTest, AFailedTaskStaysAsAFailedRowAndGivesItsPlaceToTheNextQueuedTask)
{
    auto* item = StatusItem::getInstance();
    auto* failing = add ("f", TestTask::Work::failAndStop);
    add ("b");
    auto* c = add ("c");
    auto* d = add ("d");
    // The queue has not been pumped since "f" was added, so it still holds its place even if its
    // worker has already returned.
    EXPECT_TRUE (panel->isQueued (d));
    EXPECT_FALSE (item->isUpToDate());

    // Once "f" failed, "d" runs in its place; the failed row stays, counted as nothing at work.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return hasStarted ("d"); }));
    // Waited for separately, so the checks on the row don't depend on its being redrawn before "d"
    // starts.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return failing->getRow()->isShownAsFailed(); }));
    EXPECT_TRUE (failing->isFailed());
    EXPECT_TRUE (panel->isFailed (failing));
    EXPECT_FALSE (panel->isRunning (failing));
    EXPECT_TRUE (panel->isRunning (d));
    EXPECT_EQ (panel->getNumRows(), 4);
    // Four rows less the failed one: "b", "c" and "d" are active.
    EXPECT_EQ (panel->getNumActive(), 3);
    EXPECT_EQ (labelOf (failing), "Failed: f went wrong");
    EXPECT_EQ (failing->getRow()->getStatusLabel().findColour (juce::Label::textColourId), TaskComponent::failedTextColour);
    EXPECT_FALSE (failing->getRow()->getProgressBar().isVisible());
    EXPECT_EQ (failing->getRow()->getCancelButton().getButtonText(), "Close");
    EXPECT_EQ (panel->getRow (0)->getTask(), failing) << "the row keeps its place";

    // The first task at work is the one the header cancels, not the failed one before it.
    panel->endFirstOne();
    EXPECT_EQ (panel->getNumRows(), 3);
    EXPECT_EQ (panel->getRow (0)->getTask(), failing);
    EXPECT_EQ (panel->getRow (1)->getTask(), c) << "b went";
    EXPECT_FALSE (item->isUpToDate());

    // With only the failed row left the status item is up to date; closing it empties the panel.
    c->abort();
    d->abort();
    EXPECT_EQ (panel->getNumRows(), 1);
    EXPECT_EQ (panel->getNumActive(), 0);
    EXPECT_TRUE (item->isUpToDate());
    EXPECT_FALSE (panel->getEmptyLabel().isVisible());

    // The button that cancelled the task at work now closes the failed row.
    failing->getRow()->getCancelButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return panel->getNumRows() == 0; }));
    EXPECT_TRUE (panel->getEmptyLabel().isVisible());
    EXPECT_TRUE (item->isUpToDate());
}

TEST_F (TaskPanelTest, HeightFollowsTheRowsUpToThree)
{
    struct Case { int rows; int height; };
    int made = 0;

    // The row counts must rise, because tasks are only added from case to case. Each row adds 55
    // up to three, so 3, 4 and 10 rows all give 165.
    for (const auto& c : { Case { 0, 0 }, Case { 1, 55 }, Case { 3, 165 }, Case { 4, 165 }, Case { 10, 165 } })
    {
        while (made < c.rows)
            add ("t" + juce::String (made++));

        EXPECT_EQ (panel->getNumRows(), c.rows);
        EXPECT_EQ (panel->calculateHeight(), c.height) << c.rows;
    }
}

TEST_F (TaskPanelTest, RowsAreLaidOutInFiftyFivePixelSteps)
{
    for (int i = 0; i < 5; ++i)
        add ("t" + juce::String (i));

    for (int i = 0; i < 5; ++i)
    {
        auto* row = panel->getRow (i);
        EXPECT_TRUE (row->isVisible());
        EXPECT_EQ (row->getBounds(), juce::Rectangle<int> (0, 55 * i, 363, 55)) << i;
    }

    EXPECT_EQ (panel->getViewport().getBounds(), panel->getLocalBounds());
    // Five rows of 55 make 275; the viewed content grows with the rows, while the viewport fills
    // the panel.
    EXPECT_EQ (panel->getViewport().getViewedComponent()->getBounds(), juce::Rectangle<int> (0, 0, 363, 275));
}

TEST_F (TaskPanelTest, RowShowsIconLabelBarAndCancelWhereTheyBelong)
{
    auto* task = add ("Pushing My Song");
    auto* row = task->getRow();
    ASSERT_EQ (row->getWidth(), 363);

    // The numbers follow from the width of 363: the bar leaves 10 on both sides (10 + 343 + 10),
    // and the button ends 8 short of the right edge (275 + 80 + 8).
    EXPECT_EQ (row->getIconView().getBounds(), juce::Rectangle<int> (10, 10, 17, 17));
    EXPECT_EQ (row->getStatusLabel().getBounds(), juce::Rectangle<int> (32, 10, 299, 17));
    EXPECT_EQ (row->getProgressBar().getBounds(), juce::Rectangle<int> (10, 10, 343, 31));
    EXPECT_EQ (row->getCancelButton().getBounds(), juce::Rectangle<int> (275, 8, 80, 27));
    EXPECT_EQ (row->getCancelButton().getButtonText(), "Cancel");
    EXPECT_TRUE (row->getIconView().getImage().isValid());  // the built-in icon

    // The bar lies behind the label and the icon.
    EXPECT_LT (row->getIndexOfChildComponent (&row->getProgressBar()), row->getIndexOfChildComponent (&row->getStatusLabel()));
    // JUCE paints children in index order, so the lower index lies behind.
    EXPECT_LT (row->getIndexOfChildComponent (&row->getProgressBar()), row->getIndexOfChildComponent (&row->getIconView()));

    EXPECT_FALSE (row->getCancelButton().isVisible());
    row->mouseEnter (hoverAt (*row));
    EXPECT_TRUE (row->getCancelButton().isVisible());
    row->mouseExit (hoverAt (*row));
    EXPECT_FALSE (row->getCancelButton().isVisible());
}

TEST_F (TaskPanelTest, EmptyPanelSaysSoAndTheStatusItemFollows)
{
    EXPECT_TRUE (panel->getEmptyLabel().isVisible());
    EXPECT_EQ (panel->getEmptyLabel().getText(), "No active tasks");
    EXPECT_FALSE (panel->getViewport().isVisible());
    EXPECT_TRUE (StatusItem::getInstance()->isUpToDate());

    auto* first = add ("a");
    auto* second = add ("b");
    EXPECT_FALSE (panel->getEmptyLabel().isVisible());
    EXPECT_TRUE (panel->getViewport().isVisible());
    EXPECT_FALSE (StatusItem::getInstance()->isUpToDate());

    first->abort();
    // "b" is still at work, so one ending is not enough to make the item up to date.
    EXPECT_FALSE (StatusItem::getInstance()->isUpToDate());

    second->abort();
    EXPECT_TRUE (StatusItem::getInstance()->isUpToDate());
    EXPECT_TRUE (panel->getEmptyLabel().isVisible());
    EXPECT_FALSE (panel->getViewport().isVisible());
}

TEST_F (TaskPanelTest, EveryEndedRowIsAnnouncedOnTheProjectService)
{
    struct Heard : public juce::ActionListener
    {
        // Other messages from the broadcaster are ignored, so they can't disturb the count.
        void actionListenerCallback (const juce::String& message) override { count += message == "TaskEnded" ? 1 : 0; }
        int count = 0;
    };

    kvtest::ClientSession session;
    Heard heard;
    IProjectManager::GetManager()->addActionListener (&heard);

    auto* running = add ("a");
    add ("b");
    add ("c");
    auto* queued = add ("d");

    // A running row, a queued row, then the rest one by one: each ending is heard once.
    running->abort();
    // Action messages arrive through the message queue, so each count is pumped for.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return heard.count == 1; }));

    queued->abort();
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return heard.count == 2; }));

    while (panel->getNumRows() > 0)
        panel->endFirstOne();
    // Pumps a little longer, so that an ending announced twice would push the count past four.
    kvtest::pumpFor (50);
    EXPECT_EQ (heard.count, 4);

    // heard is not removed from the listeners, so the manager is deleted while heard still exists.
    ProjectManager::deleteInstance();
}

TEST_F (TaskPanelTest, EndFirstOneCancelsTheOldestTask)
{
    add ("a");
    auto* b = add ("b");

    panel->endFirstOne();
    // Stops the test on a wrong count, before getRow (0) is used.
    ASSERT_EQ (panel->getNumRows(), 1);
    EXPECT_EQ (panel->getRow (0)->getTask(), b);

    panel->endFirstOne();
    EXPECT_EQ (panel->getNumRows(), 0);
    panel->endFirstOne();  // nothing left: nothing happens
}

TEST_F (TaskPanelTest, WorkersReportTheirStatusIntoTheRow)
{
    auto* task = add ("reporting", TestTask::Work::reportThenWait);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return labelOf (task) == "Working on it"; }));
    // The task's own text is set as well as the label.
    EXPECT_EQ (task->getStatusText(), "Working on it");
}

TEST_F (TaskPanelTest, ATaskEndedByItsOwnWorkerLeavesThePanelAndItsWorkerIsReaped)
{
    auto* task = add ("self-ending", TestTask::Work::endItself);
    const auto workerDeleted = task->workerDeleted;

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return panel->getNumRows() == 0; }));
    // A thread can't join itself, so the worker's deletion is awaited apart from the row's going.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return workerDeleted->load(); }));
    EXPECT_TRUE (StatusItem::getInstance()->isUpToDate());
}

TEST_F (TaskPanelTest, EndingATaskJoinsItsWorker)
{
    auto* task = add ("joined");
    const auto workerDeleted = task->workerDeleted;
    // Makes sure the body is running, so that abort() has a live thread to join.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return hasStarted ("joined"); }));

    task->abort();
    // Checked without pumping: the worker is gone by the time abort() returns.
    EXPECT_TRUE (workerDeleted->load());
}

TEST_F (TaskPanelTest, ATaskMadeOnAWorkerJoinsThePanelOnTheMessageThreadWithoutHoldingTheWorker)
{
    TestTask* task = nullptr;
    ASSERT_TRUE (addOnAWorker ("made on a worker", task));
    EXPECT_EQ (panel->getNumRows(), 0) << "the row joins the panel on the message thread";

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return panel->getNumRows() == 1 && hasStarted ("made on a worker"); }));
    EXPECT_TRUE (panel->isRunning (task));
    // The panel shows the very row the task built on the other thread, not a copy.
    EXPECT_EQ (panel->getRow (0), task->getRow());
    EXPECT_EQ (labelOf (task), "Starting...");
}

TEST_F (TaskPanelTest, ATaskEndedBeforeTheMessageThreadTookItsRowLeavesNothingBehind)
{
    TestTask* task = nullptr;
    ASSERT_TRUE (addOnAWorker ("ended early", task));

    // Cancelled before the message thread has run the hand-over.
    const auto workerDeleted = task->workerDeleted;
    task->abort();
    EXPECT_TRUE (workerDeleted->load());

    // Runs the queue so that the pending hand-over gets its turn after the task is gone; it must
    // add no row and start no worker.
    kvtest::pumpFor (100);
    EXPECT_EQ (panel->getNumRows(), 0);
    EXPECT_FALSE (hasStarted ("ended early"));
    EXPECT_TRUE (panel->getEmptyLabel().isVisible());
}

TEST_F (TaskPanelTest, NewsAWorkerPostsWhileItsTaskIsCancelledThroughTheRowFindsNothing)
{
    auto* task = add ("chatty", TestTask::Work::reportUntilEnded);
    // A first text in the label shows that the worker is in its reporting loop before the cancel.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return labelOf (task).startsWith ("Step"); }));

    // The worker keeps handing texts over while the row's "Cancel" deletes the task; the ones
    // still queued then are dropped.
    auto* row = task->getRow();
    // Hovering shows the "Cancel" button, as a user would have to do before clicking it.
    row->mouseEnter (hoverAt (*row));
    row->getCancelButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return panel->getNumRows() == 0; }));
    // Gives texts posted before the deletion time to come up in the queue.
    kvtest::pumpFor (100);
    EXPECT_TRUE (panel->getEmptyLabel().isVisible());
}

TEST (ServerTaskNumbers, NumbersAreConsecutiveAndUniqueAcrossThreads)
{
    BareTask first, second;
    EXPECT_EQ (second.getTaskNumber(), first.getTaskNumber() + 1);

    std::mutex lock;
    std::vector<std::unique_ptr<BareTask>> made;
    std::vector<std::thread> threads;

    for (int t = 0; t < 8; ++t)
        threads.emplace_back ([&]
        {
            for (int i = 0; i < 50; ++i)
            {
                // Made outside the lock, so the threads compete for numbers; the lock guards only
                // the vector.
                auto task = std::make_unique<BareTask>();
                std::lock_guard<std::mutex> guard (lock);
                made.push_back (std::move (task));
            }
        });

    // All threads must be over before the vector is read without the lock.
    for (auto& t : threads)
        t.join();

    std::set<juce::uint32> numbers;
    for (auto& task : made)
        numbers.insert (task->getTaskNumber());

    // A set drops duplicates, so 8 threads times 50 tasks leave 400 entries only if each number is
    // unique. With the lowest at second + 1 and the highest at second + 400, there is no gap
    // either.
    EXPECT_EQ (numbers.size(), 400u);
    EXPECT_EQ (*numbers.begin(), second.getTaskNumber() + 1);
    EXPECT_EQ (*numbers.rbegin(), second.getTaskNumber() + 400);
}

} // namespace TaskPanelTestFile
