/*
 * Turns envelope settings into a closed path with one point per pixel column, and paints it filled
 * and outlined. calculateAndPaintCurve walks through the stages from left to right, stores the
 * path and asks for a repaint; paint only draws what is stored. The path is in pixels of the size
 * at the time of the call, so it has to be calculated again after a resize.
 */
#include "plugin/ui/editor/widgets/EnvelopeDisplay.h"

#include <cmath>

EnvelopeDisplay::EnvelopeDisplay()
{
    setSize (200, 70);
    setInterceptsMouseClicks (false, false);
}

void EnvelopeDisplay::setColors (const juce::Colour& fill, const juce::Colour& stroke)
{
    fillColour = fill;
    strokeColour = stroke;
    repaint();
}

void EnvelopeDisplay::calculateAndPaintCurve (float attackTime, float attackCurve, float decayTime, float decayCurve,
                                              float sustainLevel, float releaseTime, float releaseCurve)
{
    // With a full sustain the decay has nowhere to go, so it takes no room.
    const auto total = attackTime + (sustainLevel == 1.0f ? 0.0f : decayTime) + releaseTime;
    // Written as a negation so that a NaN total also returns here; a test for total <= 0 would let
    // it through.
    if (! (total > 0.0f))
        return;

    const auto W = getWidth();
    const auto H = (float) getHeight();
    // k = 0 gives 1, a straight line; k = 10 gives 5 and k = -10 gives 0.2, which bend it in
    // opposite directions.
    const auto exponent = [] (float k) { return std::pow (5.0f, 0.1f * k); };

    curve.clear();
    curve.startNewSubPath (0.0f, H);

    const auto pixelsPerSecond = (float) W / total;
    // Each increment is the progress per column. With 200 pixels and 2 seconds in total there are
    // 100 pixels per second, so an attack of 0.5 s advances by 0.02 and takes about 50 columns. A
    // time of zero gives an infinite increment, which ends that stage after one column.
    const auto attackInc = 1.0f / (attackTime * pixelsPerSecond);
    const auto decayInc = 1.0f / (pixelsPerSecond * decayTime);
    const auto releaseInc = 1.0f / (releaseTime * pixelsPerSecond);

    enum Stage { attack, decay, release, finished };
    auto stage = attack;
    bool releaseStarted = false;
    float p = 0.0f, e = exponent (attackCurve), held = 0.0f;

    for (int i = 0; i < W; ++i)
    {
        float t = 0.0f;
        switch (stage)
        {
            case attack:
                t = std::pow (p, e);
                p += attackInc;
                if (p > 1.0f)
                {
                    held = t;
                    e = exponent (decayCurve);
                    p = 0.0f;
                    stage = decay;
                }
                break;

            case decay:
            {
                // Falls from 1 to the sustain level: with sustain 0.5, exponent 1 and p = 0.5 it
                // is 0.75.
                const auto c = 1.0f - std::pow (p, e) * (1.0f - sustainLevel);
                p += decayInc;
                // With full sustain c is never above the level, so the decay ends after a single
                // column. The sustain gets no width of its own; release follows in the next
                // column.
                if (p <= 1.0f && c > sustainLevel)
                {
                    t = c;
                    held = c;
                }
                else
                {
                    t = sustainLevel;
                    held = sustainLevel;
                    p = 0.0f;
                    e = 1.0f;
                    stage = release;
                }
                break;
            }

            case release:
                if (! releaseStarted)
                {
                    releaseStarted = true;
                    e = exponent (releaseCurve);
                    p = 0.0f;
                }
                // Starts from the level the decay ended on, so the two stages join without a step.
                t = held * (1.0f - std::pow (p, e));
                p += releaseInc;
                if (p > 1.0f)
                {
                    t = 0.0f;
                    stage = finished;
                }
                break;

            // Rounding can end the release before the last column; the rest stays on the base
            // line.
            case finished:
                t = 0.0f;
                break;
        }

        // y grows downwards, so a level of 1 lies at the top edge.
        curve.lineTo ((float) i, H * (1.0f - t));
    }

    curve.lineTo ((float) W, H);
    curve.lineTo (0.0f, H);
    curve.closeSubPath();
    repaint();
}

void EnvelopeDisplay::paint (juce::Graphics& g)
{
    g.setColour (fillColour);
    g.fillPath (curve);
    g.setColour (strokeColour);
    g.strokePath (curve, juce::PathStrokeType (1.0f));
}
