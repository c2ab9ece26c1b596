#pragma once

// The system notices a test's code would have shown, collected as "title|text" instead of going
// to the desktop's notification service.

#include "platform/KVNotificationCenter.h"

#include <juce_core/juce_core.h>

#include <mutex>

namespace kvtest
{
    struct RecordedNotices : public KVNotificationCenter::Presenter
    {
        RecordedNotices()  { KVNotificationCenter::install (this); }
        ~RecordedNotices() override { KVNotificationCenter::install (nullptr); }

        void display (const juce::String& title, const juce::String& text, const juce::String&, juce::int64) override
        {
            std::lock_guard<std::mutex> guard (lock);
            shown.add (title + "|" + text);
        }

        juce::StringArray all()  { std::lock_guard<std::mutex> guard (lock); return shown; }

        std::mutex lock;
        juce::StringArray shown;
    };
}
