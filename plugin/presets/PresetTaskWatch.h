#pragma once

// The watch over the downloads and deletions the plug-in has asked of the desktop client: a
// desktop that never answers must not leave a row spinning for good. One timer on the message
// thread looks at the records with a task under way and ends those the desktop has said nothing
// of for their bound; it runs only while some task is under way.

#include <juce_events/juce_events.h>

#include <memory>
#include <mutex>
#include <vector>

class PresetFile;

class PresetTaskWatch : private juce::Timer
{
public:
    /** Any thread: the record's task is looked at until it is over or the record goes. A
        record no shared pointer owns is not watched (its task still ends with the link). */
    static void watch (std::weak_ptr<PresetFile> record);

    /** Whether some task is being watched (the timer runs). */
    static bool isWatching();

private:
    PresetTaskWatch() = default;
    static PresetTaskWatch& get();

    void timerCallback() override;

    std::mutex lock;
    std::vector<std::weak_ptr<PresetFile>> records;
};
