#pragma once

#include "client/net/KVAlertPresenter.h"

#include <mutex>
#include <vector>

namespace kvtest
{
    /** Collects what would have been shown to the user, in place of the real message boxes, for
        as long as it lives. Workers show alerts from their own threads, so it is locked. */
    struct RecordedAlerts : public KVAlertPresenter
    {
        RecordedAlerts() { install (this); }
        ~RecordedAlerts() override { install (nullptr); }

        void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override
        {
            std::lock_guard<std::mutex> guard (lock);
            shown.add (title + "|" + text);
            icons.push_back (icon);
        }

        /** Every alert so far as "title|text". */
        juce::StringArray all()
        {
            std::lock_guard<std::mutex> guard (lock);
            return shown;
        }

        std::mutex lock;
        juce::StringArray shown;
        std::vector<juce::MessageBoxIconType> icons;
    };
}
