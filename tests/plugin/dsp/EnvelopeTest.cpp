// The voice envelope and the voice filter's block loop.

#include <gtest/gtest.h>

#include "plugin/dsp/Envelope.h"
#include "plugin/virorov/voice/VoiceFilter.h"

#include <cmath>

namespace
{
    constexpr float rate = 48000.0f;

    Envelope envelopeAt (float sustain, float decayTime = 0.0f)
    {
        Envelope e;
        e.setSampleRate (rate);
        e.sustainLevel.setValue (sustain, 0);
        e.decayTime.setValue (decayTime, 0);
        e.decayCurve.setValue (0.0f, 0);
        return e;
    }

    void run (Envelope& e, int samples)
    {
        for (int i = 0; i < samples; ++i)
            e.nextEnvelopeValue();
    }
}

TEST (Envelope, RisesFallsToSustainAndReleases)
{
    auto e = envelopeAt (0.5f, 0.01f);
    e.startAttackPhase (0.01f, 0.0f);

    run (e, 240);
    EXPECT_NEAR (e.value, 0.5f, 0.01f);     // half way up a straight attack
    run (e, 240);
    EXPECT_EQ (e.stage, Envelope::decay);
    run (e, 600);
    EXPECT_EQ (e.stage, Envelope::sustain);
    EXPECT_FLOAT_EQ (e.value, 0.5f);

    e.startRelease (0.01f, 0.0f);
    run (e, 240);
    EXPECT_NEAR (e.value, 0.25f, 0.01f);
    run (e, 300);
    EXPECT_TRUE (e.isIdle());
    EXPECT_FLOAT_EQ (e.value, 0.0f);
}

TEST (Envelope, ARestartDuringTheReleaseStartsFromTheLevelReached)
{
    auto e = envelopeAt (1.0f);
    e.startAttackPhase (0.0f, 0.0f);
    run (e, 10);
    e.startRelease (0.01f, 0.0f);
    run (e, 240);
    const auto reached = e.value;
    ASSERT_NEAR (reached, 0.5f, 0.01f);

    e.startAttackPhase (0.01f, 0.0f);
    EXPECT_NEAR (e.nextEnvelopeValue(), reached, 0.01f);
}

TEST (Envelope, ASustainOfOneEndsTheDecayAtOnce)
{
    auto e = envelopeAt (1.0f, 5.0f);
    e.startAttackPhase (0.0f, 0.0f);
    e.nextEnvelopeValue();
    EXPECT_EQ (e.stage, Envelope::decay);
    e.nextEnvelopeValue();
    EXPECT_EQ (e.stage, Envelope::sustain);
}

TEST (Envelope, CurvesBendTheSegment)
{
    auto slow = envelopeAt (1.0f), fast = envelopeAt (1.0f);
    slow.startAttackPhase (0.01f, 10.0f);
    fast.startAttackPhase (0.01f, -10.0f);
    run (slow, 240);
    run (fast, 240);
    EXPECT_LT (slow.value, 0.2f);
    EXPECT_GT (fast.value, 0.8f);
}

TEST (Envelope, TheLegatoDipFallsInAMillisecondAndComesBackToSustain)
{
    auto e = envelopeAt (0.8f);
    e.startAttackPhase (0.0f, 0.0f);
    run (e, 10);
    ASSERT_EQ (e.stage, Envelope::sustain);

    e.startQuickFadeOutAndFadeIn();
    int fallen = 0;

    while (e.stage == Envelope::quickFadeOut && fallen < 1000)
        e.nextEnvelopeValue(), ++fallen;

    EXPECT_LE (fallen, 49);     // 1 ms at 48 kHz
    EXPECT_EQ (e.stage, Envelope::idle);
    EXPECT_TRUE (e.quickFade);

    e.startQuickFadeIn();
    int risen = 0;

    while (e.stage == Envelope::quickFadeIn && risen < 1000)
        e.nextEnvelopeValue(), ++risen;

    EXPECT_LE (risen, 61);      // 1.25 ms
    EXPECT_EQ (e.stage, Envelope::sustain);
    EXPECT_FLOAT_EQ (e.value, 0.8f);
}

TEST (Envelope, AQuickFadeOutAloneEndsIdle)
{
    auto e = envelopeAt (1.0f);
    e.startAttackPhase (0.0f, 0.0f);
    run (e, 5);
    e.startQuickFadeOut();
    run (e, 60);
    EXPECT_TRUE (e.isIdle());
    EXPECT_FALSE (e.quickFade);
    EXPECT_FLOAT_EQ (e.value, 0.0f);
}

TEST (VoiceFilter, ModeOffLeavesTheSamplesButRunsTheEnvelope)
{
    KVVirorov::VoiceFilter filter (rate);
    filter.ladder.mode = 0;
    filter.ladder.cutoff.setValue (200.0f, 0);
    filter.ladder.drive.setValue (1.0f, 0);
    filter.envelope.sustainLevel.setValue (1.0f, 0);
    filter.envelope.startAttackPhase (0.01f, 0.0f);

    float block[2][128];

    for (int i = 0; i < 128; ++i)
        block[0][i] = block[1][i] = (i % 2 == 0) ? 0.5f : -0.5f;

    filter.process (block, 128);

    EXPECT_FLOAT_EQ (block[0][127], -0.5f);
    EXPECT_EQ (filter.envelope.stage, Envelope::attack);
    EXPECT_GT (filter.envelope.value, 0.2f);

    // Switched on mid-note, the envelope goes on from where it is.
    filter.ladder.mode = 1;
    filter.process (block, 128);
    EXPECT_GT (filter.envelope.value, 0.5f);
}

TEST (VoiceFilter, LowPassPassesAConstantAndStopsANyquistTone)
{
    KVVirorov::VoiceFilter filter (rate);
    filter.ladder.mode = 1;
    filter.ladder.cutoff.setValue (500.0f, 0);
    filter.ladder.drive.setValue (1.0f, 0);
    filter.envelope.sustainLevel.setValue (0.0f, 0);

    float block[2][128];
    float dc = 0.0f, alternating = 0.0f;

    for (int round = 0; round < 40; ++round)
    {
        for (int i = 0; i < 128; ++i)
        {
            block[0][i] = 0.25f;
            block[1][i] = (i % 2 == 0) ? 0.25f : -0.25f;
        }

        filter.process (block, 128);
        dc = block[0][127];
        alternating = std::abs (block[1][127]);
    }

    EXPECT_NEAR (dc, 0.25f, 0.01f);
    EXPECT_LT (alternating, 0.01f);
}
