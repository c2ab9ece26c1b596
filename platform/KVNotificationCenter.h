#pragma once

#include <juce_core/juce_core.h>

/**
    How the programs tell the user about events outside their windows: a system notification
    with a title and a text, shown by the desktop's notification service. Where no such
    service runs the notice is simply not shown; nothing reports that. Both code bases use it
    (the plug-in for its offline and download notices).
*/
class KVNotificationCenter
{
public:
    /** Shows a notice; callable from any thread, never waits for the user. */
    static void displayMessage (const juce::String& title, const juce::String& text,
                                const juce::String& imageUrl, juce::int64 id);

    /** Receives the notices instead of the desktop's service (tests install one to see what
        would have been shown). */
    class Presenter
    {
    public:
        virtual ~Presenter() = default;
        virtual void display (const juce::String& title, const juce::String& text,
                              const juce::String& imageUrl, juce::int64 id) = 0;
    };

    /** Installs a presenter (not owned); null restores the desktop's service. */
    static void install (Presenter* presenter);
};
