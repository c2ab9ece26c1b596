#pragma once

#include <juce_events/juce_events.h>

/**
    The onboarding tips of the launch window's tabs and their show-tips setting (kept in the
    local database). The tip overlays come with the tips issue: start() and stop() only track
    whether tips are running.
*/
class KVTipsManager : private juce::DeletedAtShutdown
{
public:
    KVTipsManager();
    ~KVTipsManager() override;

    JUCE_DECLARE_SINGLETON (KVTipsManager, false)

    bool getShowTips() const  { return showTips; }
    void setShowTips (bool show);

    void start()               { showing = showTips; }
    void stop()                { showing = false; }
    bool isShowing() const     { return showing; }

    /** The launch window's tab whose tips apply now (the tab's index in the main layer, 4
        for any other layer). */
    void activeTabChanged (int tab) { activeTab = tab; }
    int getActiveTab() const        { return activeTab; }

private:
    bool showTips = true;
    bool showing = false;
    int activeTab = 0;
};
