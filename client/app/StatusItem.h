#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>

/**
    The client's icon in the system tray. It tells the status-bar popup whether the client is
    up to date ("Ready to roll") or working on server tasks ("Working on your files").

    The application deletes it at shutdown (deleteInstance()). Being a window of the framework,
    it must go while the framework still runs: whatever its owner forgets, the framework's own
    shutdown deletes it before the message manager goes.
*/
class StatusItem : public juce::SystemTrayIconComponent,
                   private juce::DeletedAtShutdown
{
public:
    StatusItem();
    ~StatusItem() override;

    JUCE_DECLARE_SINGLETON (StatusItem, false)

    /** False while the task panel holds a task, true once its last task has ended. */
    void setUpToDate (bool upToDate);
    bool isUpToDate() const { return upToDate.load(); }

    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    // Kept here so that the popup shows the right state line whenever it opens.
    std::atomic<bool> upToDate { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusItem)
};
