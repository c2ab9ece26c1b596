#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    The notices of this run that the desktop could not show (it runs no notification service):
    the end of a push or a pull, its failure, and the other system notices. They are kept for
    the status-bar popup's notification list, so that they stay in reach where no bubble shows
    them; the newest twenty are kept. Whoever shows the way to the popup marks it while a
    notice has come that the popup has not shown yet. Used on the message thread only.
*/
class KVKeptNotices
{
public:
    struct Notice
    {
        int number = 0;   // counts up through the run
        juce::String title, text;
        juce::Time time;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A notice came, or the popup has shown them. */
        virtual void keptNoticesChanged() = 0;
    };

    static constexpr size_t maxKept = 20;

    void add (const juce::String& title, const juce::String& text);
    /** Oldest first. */
    const std::vector<Notice>& getNotices() const { return notices; }

    /** Whether a notice came since the popup last showed them. */
    bool hasUnseen() const { return unseen; }
    void markSeen();

    void addListener (Listener* listener)     { listeners.add (listener); }
    void removeListener (Listener* listener)  { listeners.remove (listener); }

private:
    std::vector<Notice> notices;
    int lastNumber = 0;
    bool unseen = false;
    juce::ListenerList<Listener> listeners;
};
