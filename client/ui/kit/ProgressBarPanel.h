#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Colours of the task indicator's ring. */
const juce::Colour PROGRESS_BAR_BACKGROUND ((juce::uint8) 178, (juce::uint8) 178, (juce::uint8) 178);
const juce::Colour PROGRESS_BAR_FOREGROUND ((juce::uint8) 255, (juce::uint8) 165, (juce::uint8) 0);

/** Colour of the ring while only failed tasks are listed. */
const juce::Colour PROGRESS_BAR_FAILED ((juce::uint8) 196, (juce::uint8) 30, (juce::uint8) 30);

/**
    The task indicator of the launch window's header: a ring with the progress of the oldest
    task still at work in the task panel, the number of tasks at work (running or queued) in
    its middle, and a cancel button, visible only under the pointer, that cancels that task.
    Failed tasks are not at work: while only they are listed, the ring is full and red with a
    "!" in its middle, and the button closes the oldest failed task's row.

    The list of tasks drives it (beginOne after a task was added, endOne after one was
    removed, tasksChanged after one failed) and hands itself over with each call, so the
    indicator knows the tasks only through TaskList; those calls run with the message-thread
    lock held.
*/
class ProgressBarPanel : public juce::Component,
                         public juce::Button::Listener,
                         public juce::DeletedAtShutdown
{
public:
    /** What the indicator shows and cancels: the listed tasks, the oldest first. */
    class TaskList
    {
    public:
        virtual ~TaskList() = default;

        virtual int getNumRows() const = 0;
        /** The listed tasks still at work (running or waiting to run): all but the failed. */
        virtual int getNumActive() const = 0;
        /** The value the bar of the oldest task at work shows (of the oldest task when none
            is at work); called only while a task is listed, and valid while that task is. */
        virtual double& getFirstProgress() const = 0;
        /** Cancels the oldest task at work (else the oldest task), if there is one. */
        virtual void endFirstOne() = 0;
    };

    ProgressBarPanel();
    ~ProgressBarPanel() override;

    JUCE_DECLARE_SINGLETON (ProgressBarPanel, false)

    /** One more task was listed in `tasks`. */
    void beginOne (TaskList& tasks);

    /** One task was removed from `tasks`. */
    void endOne (TaskList& tasks);

    /** A listed task of `tasks` failed. */
    void tasksChanged (TaskList& tasks);

    /** The list goes: the indicator no longer reaches it. */
    void forgetTasks (const TaskList& tasks);

    /** Sizes and colours the ring and puts it, the count and the cancel button on the panel. */
    void addProgressBar();

    /** Brings the panel to the front, without taking focus, and shows it. */
    void show();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::ProgressBar* getProgressBar() const { return progressBar.get(); }
    const juce::Label& getCountLabel() const { return countLabel; }
    juce::ImageButton& getCancelButton() { return cancelButton; }

private:
    /** Shows the list as it is now: the ring on the oldest task at work, the count, or the
        failed state; nothing without tasks. */
    void follow (TaskList& list);
    int numTasks() const { return tasks != nullptr ? tasks->getNumRows() : 0; }

    TaskList* tasks = nullptr;     // the list that last told of a change; not owned

    std::unique_ptr<juce::ProgressBar> progressBar;
    juce::Label countLabel { "left_label" };
    juce::ImageButton cancelButton { "scanning" };
    double full = 1.0;             // what the ring shows while only failed tasks are listed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProgressBarPanel)
};
