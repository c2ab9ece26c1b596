#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

/**
    Shapes an impulse response with the amplitude envelope of its preset: a chain of quadratic
    Bezier segments through the control points, taken three at a time (start, control, end
    gain). Only the end points' x positions place the segments; a trailing point that does not
    complete a segment is not used, and samples after the last segment keep their level.
*/
class EnvelopeProcessor
{
public:
    enum CurveType
    {
        quadraticBezier = 0
    };

    EnvelopeProcessor() = default;

    /** Stores the curve type (the second argument is not used). */
    void setCurveType (CurveType type, int = 0) noexcept  { curveType = type; }

    void applyEnvelopeToBuffer (juce::AudioBuffer<float>& buffer, const juce::Array<juce::Point<float>>& points) const;

private:
    CurveType curveType = quadraticBezier;
};
