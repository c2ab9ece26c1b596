#pragma once

#include "plugin/dsp/LinearRamp.h"

/**
    The attack-decay-sustain-release generator of the sampler's voices, with curved segments
    and a quick fade-out followed by a quick fade-in, which lets a legato note go on without a
    click. Every render voice has four: amplitude, pitch, portamento and the one inside its
    filter.

    A segment of curve c follows phase^(5^(c/10)): 0 is straight, positive curves start slowly,
    negative ones quickly. The sustain level and the decay's time and curve are ramps, so the
    voice can glide them while the note sounds; whoever owns the envelope advances them.

    A plain value: no allocation, no lock; it lives and runs on the audio thread.
*/
struct Envelope
{
    enum Stage
    {
        idle = 0,
        quickFadeIn = 1,
        attack = 2,
        decay = 3,
        sustain = 4,
        quickFadeOut = 5,
        release = 6
    };

    LinearRamp sustainLevel, decayTime, decayCurve;

    int stage = idle;
    float stageLevel = 0.0f;
    float attackStartLevel = 0.0f;
    float phase = 0.0f;
    float phaseIncrement = 0.0f;
    float exponent = 1.0f;
    float value = 0.0f;
    bool quickFade = false;
    float fadeTarget = 0.0f;
    int fadeReturnStage = idle;
    float fadeInStep = 0.0f;
    float fadeOutStep = 0.0f;
    float sampleRate = 0.0f;
    float sampleRateReciprocal = 0.0f;

    /** Sets the sample rate (and its reciprocal). */
    void setSampleRate (float rate) noexcept;

    /** The exponent of a curve: 5^(curve/10). */
    static float curveExponent (float curve) noexcept;

    /** Starts the attack from where the envelope is now (a release's current level), reaching
        1 after attackTime seconds. */
    void startAttackPhase (float attackTime, float attackCurve) noexcept;

    /** Starts the release from the level reached, falling to 0 in releaseTime seconds. */
    void startRelease (float releaseTime, float releaseCurve) noexcept;

    /** Falls to 0 in 1 ms and then rises back to the present level in 1.25 ms, resuming the
        present stage (the legato dip). */
    void startQuickFadeOutAndFadeIn() noexcept;

    /** Falls to 0 in 1 ms and ends idle. */
    void startQuickFadeOut() noexcept;

    /** Turns a quick fade-out of a legato dip into its fade-in. */
    void startQuickFadeIn() noexcept;

    /** One step; answers the new value. */
    float nextEnvelopeValue() noexcept;

    /** Moves n steps on, each the ramps one sample and then one value, as n calls of
        advanceRamps() and nextEnvelopeValue() would, for an envelope whose values are not
        read on the way: an idle or held envelope moves on at once, a release by its phase
        alone; only attacks, decays and quick fades are stepped. */
    void skip (int n) noexcept;

    /** Back to idle with every level at 0 (the ramps are left as they are). */
    void resetToIdle() noexcept;

    bool isIdle() const noexcept        { return stage == idle; }
    bool isReleasing() const noexcept   { return stage == release; }

    /** The three ramps one sample on. */
    void advanceRamps() noexcept
    {
        sustainLevel.advance();
        decayTime.advance();
        decayCurve.advance();
    }

    /** The three ramps n samples on. */
    void advanceRampsBy (int n) noexcept
    {
        sustainLevel.advanceBy ((uint32_t) n);
        decayTime.advanceBy ((uint32_t) n);
        decayCurve.advanceBy ((uint32_t) n);
    }

    bool areRampsRunning() const noexcept
    {
        return sustainLevel.isRamping() || decayTime.isRamping() || decayCurve.isRamping();
    }
};
