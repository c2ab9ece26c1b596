#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ServerTask;

/**
    One row of the task panel: the task's icon, its status text over its progress bar, and a
    "Cancel" button that shows while the pointer is over the row. The task owns the row.
*/
class TaskComponent : public juce::Component,
                      public juce::AsyncUpdater,
                      private juce::Timer
{
public:
    explicit TaskComponent (ServerTask* task);
    ~TaskComponent() override;

    ServerTask* getTask() const { return task; }

    /** Callable from any thread: the label takes the text on the message thread. */
    void setStatusLabelText (const juce::String& text);

    /** The task failed: its text turns red, the bar goes and the button closes the row.
        Message thread. */
    void showAsFailed();
    bool isShownAsFailed() const { return shownAsFailed; }
    /** Whether the row follows its task's value (until the task fails). */
    bool isFollowingProgress() const { return isTimerRunning(); }

    static const juce::Colour failedTextColour;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void handleAsyncUpdate() override;

    const juce::Label& getStatusLabel() const { return statusLabel; }
    juce::TextButton& getCancelButton() { return cancelButton; }
    const juce::ProgressBar& getProgressBar() const { return progressBar; }

    /** The task's progress as the message thread last took it; what the progress bars show.
        The task's own value moves on its transfer threads. */
    double& getShownProgress() { return shownProgress; }
    const juce::ImageComponent& getIconView() const { return iconView; }

private:
    void timerCallback() override;

    ServerTask* task;
    double shownProgress = 0.0;
    bool shownAsFailed = false;
    juce::ProgressBar progressBar;
    juce::Label statusLabel;
    juce::TextButton cancelButton { "Cancel" };
    juce::ImageComponent iconView;

    juce::CriticalSection pendingLock;
    juce::String pendingStatus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TaskComponent)
};
