#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class StatusItem;

/**
    The status-bar popup: the state line ("Ready to roll" / "Working on your files") and the
    number of unread notifications. The task list, the notification rows and the reduced sound
    library join it with the notification views.
*/
class KVBarsNotificationComponent : public juce::Component
{
public:
    explicit KVBarsNotificationComponent (StatusItem& owner);
    ~KVBarsNotificationComponent() override;

    void setUpToDate (bool upToDate);
    bool isUpToDate() const               { return upToDate; }
    juce::String getStateLine() const;

    /** Computes the popup's size. */
    void updateBounds();
    /** Puts the popup on the desktop where it was placed, and brings it to the front. */
    void show();
    void hide();
    bool isShowing() const;

    void paint (juce::Graphics&) override;

private:
    StatusItem& owner;
    bool upToDate = true;

    JUCE_DECLARE_NON_COPYABLE (KVBarsNotificationComponent)
};
