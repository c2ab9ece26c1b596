/*
 * Converts slider values to text and typed text back to values, for gains in decibels and for
 * left/right balances. The balance slider first scales its own range to 0..1, then leaves the
 * wording to DataFormatters.
 */
#include "plugin/ui/kit/ValueSliders.h"

#include <cmath>

juce::String DataFormatters::absoluteToBalance (double v)
{
    if (v == 0.5)
        return "0 %";

    if (v < 0.5)
        return juce::String ((0.5 - v) * -200.0, 1) + "% L";

    return juce::String ((v - 0.5) * 200.0, 1) + "% R";
}

double DataFormatters::balanceToAbsolute (const juce::String& text)
{
    // The sign alone picks the side: "-50.0% L" gives 0.25, and 50 without a sign gives 0.75.
    return 0.5 + text.trimStart().getDoubleValue() / 200.0;
}

//==============================================================================
DecibelSlider::DecibelSlider()
{
    setTextValueSuffix ("dB");
    setSkewFactorFromMidPoint (2.0);
    setSliderSnapsToMousePosition (false);
}

juce::String DecibelSlider::getTextFromValue (double gain)
{
    // Zero and negative gains have no logarithm and take the -100 dB floor. A gain of 2.0 reads
    // "+6.02 dB".
    const auto decibels = gain > 0.0 ? juce::jmax (-100.0, 20.0 * std::log10 (gain)) : -100.0;

    if (decibels <= -100.0)
        return "-INF dB";

    return (decibels >= 0.0 ? "+" : "") + juce::String (decibels, 2) + " dB";
}

double DecibelSlider::getValueFromText (const juce::String& text)
{
    const auto v = text.trimStart().getFloatValue();
    return v > -100.0f ? std::pow (10.0, 0.05 * v) : 0.0;
}

//==============================================================================
juce::String BalanceSlider::getTextFromValue (double v)
{
    const auto span = getMaximum() - getMinimum();
    // In a range of -1..1, -0.5 becomes 0.25 and reads "-50.0% L". An empty range reads as the
    // centre, which avoids dividing by zero.
    return DataFormatters::absoluteToBalance (span > 0.0 ? (v - getMinimum()) / span : 0.5);
}

double BalanceSlider::getValueFromText (const juce::String& text)
{
    return getMinimum() + DataFormatters::balanceToAbsolute (text) * (getMaximum() - getMinimum());
}
