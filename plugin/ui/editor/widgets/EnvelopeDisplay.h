#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The shape of an attack-decay-release envelope drawn over the waveform: a filled curve from
    the left edge to the right edge, scaled so the three stages fill the width. It takes no
    mouse clicks, so the waveform below stays usable.
*/
class EnvelopeDisplay : public juce::Component
{
public:
    EnvelopeDisplay();

    void setColors (const juce::Colour& fill, const juce::Colour& stroke);

    /** Times in seconds, sustain 0..1, curves as exponents 5^(0.1 k). Leaves the old curve
        when the stages have no length. */
    void calculateAndPaintCurve (float attackTime, float attackCurve, float decayTime, float decayCurve,
                                 float sustainLevel, float releaseTime, float releaseCurve);

    const juce::Path& getCurve() const noexcept     { return curve; }

    void paint (juce::Graphics&) override;

private:
    juce::Path curve;
    juce::Colour fillColour { juce::Colours::grey.withAlpha (0.4f) }, strokeColour { juce::Colours::grey.withAlpha (0.8f) };
};
