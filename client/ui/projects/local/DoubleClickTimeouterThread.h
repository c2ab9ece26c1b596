#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Tells a single click on a file name from the first click of a double click: it waits the
    system's double-click time on the message thread's timer and only then opens the popup of
    the clicked row. A second click (or any other click) cancels it first. Everything runs on
    the message thread, so a click never waits for anything.
*/
class DoubleClickTimeouterThread : private juce::Timer
{
public:
    DoubleClickTimeouterThread() = default;
    ~DoubleClickTimeouterThread() override { stopTimer(); }

    /** Starts the wait for the click described by the fields. */
    void start();
    /** Forgets a pending single click. */
    void cancel()                 { stopTimer(); }
    bool isPending() const        { return isTimerRunning(); }

    int timeout = 0;
    juce::String fileName;
    juce::String directory;
    bool skipPopup = false;
    juce::Point<int> position;
    juce::Component::SafePointer<juce::Component> parentComponent;

    /** Opens the popup of the pending click at once (as the end of the wait does). */
    static void popMenu (DoubleClickTimeouterThread* pending);

private:
    void timerCallback() override;
};
