#pragma once

#include "client/ui/kit/KVAppLookAndFeel.h"

/**
    The status-bar popup's look: flat rounded buttons, and progress bars either as the player's
    thin seek track or as a blue strip along the bottom with the percentage above its right end.
*/
class KVBarsNotificationsLookAndFeel : public KVAppLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;

    /** The percentage text of a plain bar: a blank, the rounded percentage and "%". */
    static juce::String percentageText (double progress);
};

/** The "Pull" button of the popup's notification rows: an icon centred in the left square of
    a flat rounded face and a white caption. Paints KVIconedTextButtons only. */
class KVBarsNotifIconedTextButtonLAF : public KVBarsNotificationsLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
};
