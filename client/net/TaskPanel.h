#pragma once

#include "client/net/KVShutdown.h"
#include "client/ui/kit/ProgressBarPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ServerTask;
class TaskComponent;

/**
    The list of task rows shown in the status-bar popup.

    At most three tasks run at once; a task added while three run waits, first in first out,
    with the status "Queued...", and starts when a running task's row ends or its task fails.
    The first row is always the oldest task still present. A failed task's row stays, shown as
    failed, until the user closes it; it counts as neither running nor queued. The header's
    task indicator follows the oldest task that has not failed.

    The lists and the children are touched only on the message thread: a task made on a worker
    hands its row over to it, and a task's end takes its row out there.

    The header's task indicator learns of each change with the panel itself as its task list;
    whoever shows the panel (the status-bar popup) hears of each added or ended row as a change
    message, to give the panel the height of its rows.
*/
class TaskPanel : public juce::Component,
                  public ProgressBarPanel::TaskList,
                  public juce::ChangeBroadcaster
{
public:
    TaskPanel();
    ~TaskPanel() override;

    KV_DECLARE_SINGLETON (TaskPanel)

    static constexpr int maxRunningTasks = 3;
    static constexpr int rowHeight = 55;

    /** Adds a new task's row and starts or queues its task; from a worker, once the message
        thread takes the row. */
    void addTask (TaskComponent* row);

    /** Removes an ending task's row and starts the next queued task. Message thread. */
    void taskEnded (TaskComponent* row);

    /** The row's task failed (ServerTask::setFailed): its row stays until the user closes it,
        but the task no longer runs, so the next queued task starts. Message thread. */
    void taskFailed (TaskComponent* row);

    /** Cancels the task the header's ring shows (the oldest one that has not failed, else the
        oldest failed one, whose row goes), if there is one. */
    void endFirstOne() override;

    /** Whoever shows the "up to date" state (the status item) hears here when the panel
        gains its first running or queued task (false) and has none left (true), even while
        rows of failed tasks stay; nobody, when unset. */
    static void setUpToDateReporter (std::function<void (bool)> reporter);

    /** The height the panel asks for: one row height per row, at most three rows. */
    int calculateHeight() const;

    int getNumRows() const override { return rows.size(); }
    int getNumActive() const override { return rows.size() - failedTasks.size(); }
    /** The progress value of the task the ring shows (see endFirstOne); there must be a row. */
    double& getFirstProgress() const override;
    TaskComponent* getRow (int index) const { return rows[index]; }
    bool isRunning (ServerTask* task) const { return runningTasks.contains (task); }
    bool isQueued (ServerTask* task) const { return queuedTasks.contains (task); }
    bool isFailed (ServerTask* task) const { return failedTasks.contains (task); }
    const juce::Label& getEmptyLabel() const { return emptyLabel; }
    const juce::Viewport& getViewport() const { return viewport; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** Starts the oldest queued tasks while fewer than the most run. */
    void startQueuedTasks();
    /** The oldest row whose task has not failed, else the oldest row; null without rows. */
    TaskComponent* firstShownRow() const;

    juce::Array<ServerTask*> queuedTasks;
    juce::Array<ServerTask*> runningTasks;
    juce::Array<ServerTask*> failedTasks;   // their rows stay until the user closes them
    juce::Array<TaskComponent*> rows;   // not owned: each task owns its row
    juce::Label emptyLabel;
    juce::Component content;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskPanel)
};
