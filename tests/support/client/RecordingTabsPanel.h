/*
 * Opens nothing: each link call appends a line to opened, in call order, and the badge count lands
 * in events, where a test reads both.
 */
#pragma once

#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"

namespace kvtest
{
    /** A tabbed panel that records what the views ask it to open and the badge it was given. */
    struct RecordingTabsPanel : public KVLaunchWindowTabbedPanelInterface
    {
        bool setActiveTab (long, long, bool) override { return true; }
        /* The tab is ignored, so a later count overwrites one given for another tab. */
        void setNumEventsForTab (long, long, unsigned long count) override { events = (long) count; }
        juce::Component* getPlayerComponent() override { return nullptr; }
        void SetProgressBarBounds() override {}
        /* Id 7 is recorded as "room 7". */
        void linkWorkspace (unsigned long long id) override   { opened.add ("room " + juce::String ((juce::int64) id)); }
        bool linkProject (unsigned long long id) override     { opened.add ("project " + juce::String ((juce::int64) id)); return true; }
        void linkInvitation (unsigned long long id) override  { opened.add ("invitation " + juce::String ((juce::int64) id)); }

        juce::StringArray opened;
        /* Stays -1 until a count is given, which tells "never set" from a badge of 0. */
        long events = -1;
    };
}
