#pragma once

#include "client/ui/kit/KVAppLookAndFeel.h"

/**
    The launch window's header bar: dark raised buttons that look the same in every state, and
    progress bars drawn as a ring (the project scanner's progress).
*/
class KVHeaderBarLookAndFeel : public KVAppLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;
};
