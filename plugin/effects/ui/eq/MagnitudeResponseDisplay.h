#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ParametricEQ;

/**
    The equaliser's background: a log-frequency grid from 10 Hz to 20 kHz, a decibel grid from
    +30 dB (top) to -30 dB (bottom), and the whole chain's magnitude response as a filled curve.
*/
class MagnitudeResponseDisplay : public juce::Component
{
public:
    explicit MagnitudeResponseDisplay (ParametricEQ& eq);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    double getXpositionForFrequency (double frequency) const;
    double getFrequencyForXposition (double x) const;
    double getYpositionFordB (double dB) const;
    double getdBforYposition (double y) const;

    /** The height of the response curve at a frequency: the chain's magnitude in decibels
        placed on the grid (-1000 dB for a magnitude of 0). */
    double getResponseYposition (double frequency) const;

    static const double markedFrequencies[21];
    static const double labelledFrequencies[6];

private:
    ParametricEQ& eq;

    JUCE_DECLARE_NON_COPYABLE (MagnitudeResponseDisplay)
};
