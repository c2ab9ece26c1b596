/*
 * Produces an envelope one value at a time through a state machine of attack, decay, sustain and
 * release, plus two short linear fades that can interrupt it. The start methods set up a segment,
 * and nextEnvelopeValue computes the value from the phase, then advances the phase and changes
 * stage when it passes 1. stageLevel carries the last attack, decay or sustain level into a
 * release or a new attack. skip reaches the state of many single steps with less work where the
 * stage allows it.
 */
#include "plugin/dsp/Envelope.h"

#include <cmath>

void Envelope::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
    // A rate of 0 gives a reciprocal of 0, so the quick fades get a step of 0, which
    // nextEnvelopeValue treats as already finished.
    sampleRateReciprocal = rate > 0.0f ? 1.0f / rate : 0.0f;
}

float Envelope::curveExponent (float curve) noexcept
{
    // Curve 0 gives exponent 1 (straight), 10 gives 5 and -10 gives 0.2.
    return (float) std::pow (5.0, (double) curve * 0.1);
}

namespace
{
    // A segment of zero length (or a sample rate not yet known) passes at once.
    float incrementFor (float seconds, float sampleRate) noexcept
    {
        const auto samples = seconds * sampleRate;
        // 0.1 s at 48 kHz gives 1/4800 per sample. Infinity pushes the phase past 1 on the first
        // step.
        return samples > 0.0f ? 1.0f / samples : INFINITY;
    }

    /** phase^exponent; a straight segment (exponent 1, the default curve) needs no power. */
    inline float shape (float phase, float exponent) noexcept
    {
        return exponent == 1.0f ? phase : std::pow (phase, exponent);
    }
}

void Envelope::startAttackPhase (float attackTime, float attackCurve) noexcept
{
    // A retrigger starts from the present level to avoid a jump. During a release stageLevel still
    // holds the level the release began at, so the current one is worked out: 0.8 at phase 0.5
    // with exponent 1 gives 0.4. This must happen before phase and exponent are overwritten below.
    attackStartLevel = stage == release ? stageLevel * (1.0f - shape (phase, exponent))
                                        : stageLevel;
    stage = attack;
    stageLevel = 0.0f;
    phase = 0.0f;
    phaseIncrement = incrementFor (attackTime, sampleRate);
    exponent = curveExponent (attackCurve);
}

void Envelope::startRelease (float releaseTime, float releaseCurve) noexcept
{
    // stageLevel is left alone, as it is the level the release falls from.
    stage = release;
    phase = 0.0f;
    phaseIncrement = incrementFor (releaseTime, sampleRate);
    exponent = curveExponent (releaseCurve);
}

void Envelope::startQuickFadeOutAndFadeIn() noexcept
{
    // A second call while a fade is pending must keep the first target and stage; otherwise
    // quickFadeOut itself could be stored as the stage to return to.
    if (! quickFade)
    {
        fadeTarget = value;
        fadeReturnStage = stage;
        // The steps scale with the level, so the duration does not depend on it: 1.25 ms in and 1
        // ms out, or 60 and 48 samples at 48 kHz. Phase, exponent and stageLevel are not touched,
        // so the interrupted segment resumes where it stopped.
        fadeInStep = 800.0f * value * sampleRateReciprocal;
        quickFade = true;
    }

    fadeOutStep = 1000.0f * value * sampleRateReciprocal;
    stage = quickFadeOut;
}

void Envelope::startQuickFadeOut() noexcept
{
    fadeOutStep = 1000.0f * value * sampleRateReciprocal;
    stage = quickFadeOut;
}

void Envelope::startQuickFadeIn() noexcept
{
    if (quickFade)
    {
        // The fade-out may have ended a step below silence.
        value = value > 0.0f ? value : 0.0f;
        stage = quickFadeIn;
    }
}

void Envelope::resetToIdle() noexcept
{
    stage = idle;
    stageLevel = 0.0f;
    attackStartLevel = 0.0f;
    phase = 0.0f;
    phaseIncrement = 0.0f;
    exponent = 1.0f;
    value = 0.0f;
    quickFade = false;
    fadeTarget = 0.0f;
    fadeReturnStage = idle;
}

float Envelope::nextEnvelopeValue() noexcept
{
    switch (stage)
    {
        case idle:
            value = 0.0f;
            return 0.0f;

        case quickFadeIn:
            value += fadeInStep;

            // A step of 0 (a fade from silence) would never arrive.
            if (value >= fadeTarget || ! (fadeInStep > 0.0f))
            {
                value = fadeTarget;
                quickFade = false;
                stage = fadeReturnStage;
            }

            return value;

        case attack:
            // The curve is squeezed into the range from the start level to 1: starting at 0.4, a
            // shaped phase of 0.5 gives 0.7.
            value = shape (phase, exponent) * (1.0f - attackStartLevel) + attackStartLevel;
            phase += phaseIncrement;

            if (phase > 1.0f)
            {
                stage = decay;
                phase = 0.0f;
                // Decay time and curve are read once, here; later changes to them do not affect a
                // decay under way.
                phaseIncrement = incrementFor (decayTime.current, sampleRate);
                exponent = curveExponent (decayCurve.current);
            }

            stageLevel = value;
            return value;

        case decay:
        {
            const auto s = sustainLevel.current;
            value = 1.0f - shape (phase, exponent) * (1.0f - s);
            phase += phaseIncrement;

            // The second test ends the decay as soon as it meets the sustain level, which with a
            // sustain of 1 is on its first sample.
            if (phase > 1.0f || s >= value)
            {
                value = s;
                stage = sustain;
                phase = 0.0f;
                phaseIncrement = 1.0f;
                exponent = 1.0f;
            }

            stageLevel = value;
            return value;
        }

        case sustain:
            // Follows the ramp live, and keeps stageLevel in step so that a release starts from
            // the level last heard.
            value = stageLevel = sustainLevel.current;
            return value;

        case quickFadeOut:
            value -= fadeOutStep;

            // A step of 0 (a fade from silence) ends at once.
            if (value <= 0.0f || ! (fadeOutStep > 0.0f))
            {
                // With a fade-in pending, the envelope waits in idle and gives 0, with the stored
                // target and stage intact, until startQuickFadeIn. resetToIdle would discard them.
                stage = idle;

                if (quickFade)
                    return value;   // the legato note's fade-in follows

                resetToIdle();
                return 0.0f;
            }

            return value;

        case release:
            // Unlike attack and decay, stageLevel is not updated here, because it scales the whole
            // release.
            value = (1.0f - shape (phase, exponent)) * stageLevel;
            phase += phaseIncrement;

            if (phase > 1.0f)
            {
                resetToIdle();
                return 0.0f;
            }

            return value;

        default:
            return value;
    }
}

void Envelope::skip (int n) noexcept
{
    while (n > 0)
    {
        if (stage == idle)
        {
            advanceRampsBy (n);
            value = 0.0f;
            return;
        }

        // With no ramp moving, the level is constant, so the remaining steps would change nothing.
        if (stage == sustain && ! areRampsRunning())
        {
            value = stageLevel = sustainLevel.current;
            return;
        }

        if (stage == release)
        {
            // A release's value depends on its phase alone (and the ramps do not enter it):
            // the phase is stepped, and the value is worked out once, for the last step.
            auto lastPhase = phase;

            for (int i = 0; i < n; ++i)
            {
                lastPhase = phase;
                // Added step by step because a single phase + n * phaseIncrement could round
                // differently from nextEnvelopeValue.
                phase += phaseIncrement;

                if (phase > 1.0f)
                {
                    advanceRampsBy (n);
                    resetToIdle();
                    return;
                }
            }

            advanceRampsBy (n);
            // nextEnvelopeValue uses the phase before its increment, hence lastPhase: three steps
            // of 0.1 from 0 give the value at 0.2.
            value = (1.0f - shape (lastPhase, exponent)) * stageLevel;
            return;
        }

        // The other stages can change on any sample, so they are stepped singly, ramps before
        // value, and the shortcuts above are tried again each time round.
        advanceRamps();
        nextEnvelopeValue();
        --n;
    }
}
