#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Balance texts: 0 full left, 0.5 centre, 1 full right. */
namespace DataFormatters
{
    /** "0 %" at the centre, "-50.0% L" left of it, "50.0% R" right of it. */
    juce::String absoluteToBalance (double v);

    /** The text's leading number d as 0.5 + d / 200 (the letter after it is not read). */
    double balanceToAbsolute (const juce::String& text);
}

/** A linear gain shown and typed in decibels ("+0.00 dB", "-INF dB" at -100 dB and below). */
class DecibelSlider : public juce::Slider
{
public:
    DecibelSlider();

    juce::String getTextFromValue (double gain) override;
    double getValueFromText (const juce::String& text) override;
};

/**
    A left/right balance shown as a percentage to one side. The texts are those of
    DataFormatters over the slider's own range: its minimum reads full left, its middle the
    centre and its maximum full right, whatever the range (the mixer uses -1..1).
*/
class BalanceSlider : public juce::Slider
{
public:
    juce::String getTextFromValue (double v) override;
    double getValueFromText (const juce::String& text) override;
};
