#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    How worker threads tell the user something.

    A worker never waits on a modal box: the message thread may itself be waiting for that
    worker (a cancelled task joins its transfers), and the two would block each other. The
    presenter shows the box on the message thread and returns at once. Tests install their
    own presenter to see what would have been shown.
*/
class KVAlertPresenter
{
public:
    virtual ~KVAlertPresenter() = default;

    /** Shows a box with one "OK" button; callable from any thread, never waits for the user. */
    virtual void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) = 0;

    /** Shows a box with one "OK" button that holds an address the person may want to copy
        (selected in a read-only field, so that a copy takes it whole); callable from any
        thread, never waits for the user. */
    virtual void showAddress (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                              const juce::String& address);

    /** Asks a question with the given buttons and waits for the answer: the index of the
        button chosen (0 for the first), or -1 when the box was dismissed or the asking thread
        was told to stop while it waited. Asked on the message thread; a worker waits for the
        answer, the message thread itself never waits on a worker meanwhile. */
    virtual int ask (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                     const juce::StringArray& buttons);

    /** Shows a warning box through the presenter in use; callable from any thread. */
    static void warn (const juce::String& title, const juce::String& text);

    /** The presenter in use: the one installed last, or the framework's alert windows. */
    static KVAlertPresenter& get();

    /** Installs a presenter (not owned); null restores the framework's alert windows. */
    static void install (KVAlertPresenter* presenter);
};
