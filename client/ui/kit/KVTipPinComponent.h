#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

class KVTipsManager;
class KVPopupDialog;

/**
    The pulsing pin on the current tip's anchor: a light blue disc with a darker one on it that
    shrink and grow in a 48-frame cycle at 30 frames a second while it is seen. A left click (on
    the pin or on the overlay over the anchor) opens the tip, any other click skips it. The pin
    rests while the tip's call-out is open.

    Only frames 0 to 18 of a cycle change the picture; the 29 still frames after them pass as one
    wait, so the pin wakes the program 19 times in a cycle rather than 48, on the same beat.
*/
class KVTipPinComponent : public juce::Component,
                          public juce::ActionListener,
                          private juce::Timer
{
public:
    explicit KVTipPinComponent (KVTipsManager& manager);
    ~KVTipPinComponent() override;

    /** One frame: the next frame's number (the sizes it draws follow in paint). */
    void update();
    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void actionListenerCallback (const juce::String& message) override;

    /** Rests while the popup is open and pulses again when it announces its closing. */
    void watchPopup (KVPopupDialog& popup);

    double getOuterDiameter() const { return outerDiameter; }
    double getInnerDiameter() const { return innerDiameter; }
    int getFrameCount() const       { return frameCount; }
    bool isPulsing() const          { return pulsing; }

    /** Whether the pin stands still (no cycle running and no pulse wanted). */
    bool isIdle() const             { return frameCount == 0 && ! pulsing; }

    static constexpr double maxOuter = 40.0, minOuter = 26.8, maxInner = 18.0, minInner = 5.94;
    static constexpr int shrinkFrames = 8, pauseFrames = 2, growFrames = 8, restFrames = 30;
    static constexpr int cycleFrames = shrinkFrames + pauseFrames + growFrames + restFrames;
    static constexpr int framesPerSecond = 30;
    /** The last frame that changes the picture: frames after it, up to the next cycle's first,
        draw the same discs. */
    static constexpr int lastMovingFrame = shrinkFrames + pauseFrames + growFrames;

    /** How often it ticks now: 30 times a second while it pulses in sight, else once (when it
        ticks at all). */
    int getTicksPerSecond() const   { return ticksPerSecond; }

    /** How long the timer waits after the current frame, in milliseconds: a frame's length,
        the still frames' after the last moving one, or a second out of sight. */
    int getNextFrameDelay() const;
    /** Whether its timer runs: not while it is hidden or at rest. */
    bool isTicking() const          { return isTimerRunning(); }

private:
    void timerCallback() override;
    /** Sets the tick rate for whether it is seen and pulses. */
    void followSight();

    KVTipsManager& manager;
    int ticksPerSecond = framesPerSecond;
    double outerDiameter = maxOuter, innerDiameter = maxInner;
    int frameCount = 0;
    bool pulsing = true;
    juce::Component::SafePointer<KVPopupDialog> popup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTipPinComponent)
};
