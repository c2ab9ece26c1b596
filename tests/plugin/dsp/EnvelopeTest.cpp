// The voice envelope and the voice filter's block loop.

#include <gtest/gtest.h>

#include "plugin/dsp/Envelope.h"
#include "plugin/virorov/voice/VoiceFilter.h"

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace EnvelopeTestFile
{

namespace
{
    // The sample counts below follow from this rate: a segment of 0.01 s lasts 480 samples, so 240
    // steps reach its middle.
    constexpr float rate = 48000.0f;

    // Lengths of 0 make each value apply at once, so no ramp is under way when the test begins.
    // With a decay curve of 0 the fall is straight, and levels can be worked out by proportion.
    Envelope envelopeAt (float sustain, float decayTime = 0.0f)
    {
        Envelope e;
        e.setSampleRate (rate);
        e.sustainLevel.setValue (sustain, 0);
        e.decayTime.setValue (decayTime, 0);
        e.decayCurve.setValue (0.0f, 0);
        return e;
    }

    // Steps without calling advanceRamps. That is enough for its callers here, which call it while
    // no parameter is gliding.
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
    // Completes the 480 samples of the attack. The stage must already read decay after the last of
    // them, not one call later.
    run (e, 240);
    EXPECT_EQ (e.stage, Envelope::decay);
    // The decay takes 480 samples; the 120 to spare keep rounding in the phase from deciding the
    // result.
    run (e, 600);
    EXPECT_EQ (e.stage, Envelope::sustain);
    EXPECT_FLOAT_EQ (e.value, 0.5f);

    e.startRelease (0.01f, 0.0f);
    // Half of a straight release from the sustain level of 0.5 leaves 0.25. The next run takes the
    // total to 540 steps, past the 480 the release needs.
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
    // Asserted, because the last check tells a restart from the reached level apart from one at
    // zero only if that level is well above zero.
    ASSERT_NEAR (reached, 0.5f, 0.01f);

    e.startAttackPhase (0.01f, 0.0f);
    // One step of a 480-sample attack moves the value by about 0.001, well inside the tolerance; a
    // restart from zero would miss by about 0.5.
    EXPECT_NEAR (e.nextEnvelopeValue(), reached, 0.01f);
}

TEST (Envelope, ASustainOfOneEndsTheDecayAtOnce)
{
    // Five seconds would be 240000 samples of decay, but with the sustain at full level there is
    // nothing to fall through, so a single step has to end it.
    auto e = envelopeAt (1.0f, 5.0f);
    e.startAttackPhase (0.0f, 0.0f);
    // An attack of no length still takes one call, which leaves the envelope at the start of its
    // decay.
    e.nextEnvelopeValue();
    EXPECT_EQ (e.stage, Envelope::decay);
    e.nextEnvelopeValue();
    EXPECT_EQ (e.stage, Envelope::sustain);
}

TEST (Envelope, CurvesBendTheSegment)
{
    auto slow = envelopeAt (1.0f), fast = envelopeAt (1.0f);
    // A straight attack would stand at 0.5 after 240 of 480 samples. A positive curve holds the
    // value back at first, a negative one rushes it ahead.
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

    // The limit of 1000 ends the loop even if the stage never changes, so a failure shows up in
    // the checks below instead of as a hang.
    while (e.stage == Envelope::quickFadeOut && fallen < 1000)
        e.nextEnvelopeValue(), ++fallen;

    // The 48 samples of 1 ms, with one more allowed for rounding; the 61 below is 60 and one in
    // the same way.
    EXPECT_LE (fallen, 49);     // 1 ms at 48 kHz
    EXPECT_EQ (e.stage, Envelope::idle);
    // The dip ends idle like a finished note. The flag that stays set tells the two apart, and the
    // rise begins when startQuickFadeIn is called.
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
    // A cutoff this low would flatten the alternating block if the ladder ran, so an unchanged
    // last sample shows that it was left out.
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
    // 128 of the 480 attack samples give about 0.27. The second block brings it to 256, about
    // 0.53, which it could not reach had the envelope stood still while the mode was 0.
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

    // 40 blocks are 5120 samples, a little over 0.1 s, which gives the filter time to settle
    // before the last block is judged.
    for (int round = 0; round < 40; ++round)
    {
        for (int i = 0; i < 128; ++i)
        {
            // Filled anew each round because process writes its result over its input.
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

// An envelope whose values nobody reads (the pitch envelope of a region without one, the filter
// envelope of a filter that is off) is skipped over, not stepped; it must end exactly where
// stepping would have left it, so that switching it on mid-note continues it unchanged.
TEST (Envelope, SkippingLeavesExactlyWhatSteppingLeaves)
{
    struct Case
    {
        const char* name;
        void (*setUp) (Envelope&);
        int steps;
    };

    const Case cases[] = {
        { "idle", [] (Envelope&) {}, 300 },
        { "attack into decay into sustain", [] (Envelope& e)
          {
              // The attack lasts 96 samples and the decay 192, so chunks of 128 cross both stage
              // ends, near samples 96 and 288, in the middle of a skip.
              e.decayCurve.setValue (3.0f, 0);
              e.startAttackPhase (0.002f, -2.0f);
          }, 600 },
        { "held, sustain level gliding", [] (Envelope& e)
          {
              e.startAttackPhase (0.0f, 0.0f);
              run (e, 3);
              // The glide starts while the 192-sample decay is still running and goes on into the
              // sustain, so the target moves in both stages.
              e.sustainLevel.setValue (0.25f, 480);
          }, 1000 },
        { "held a long time", [] (Envelope& e)
          {
              e.startAttackPhase (0.001f, 0.0f);
              run (e, 200);
          }, 100000 },
        { "curved release, part of it", [] (Envelope& e)
          {
              e.startAttackPhase (0.0f, 0.0f);
              run (e, 10);
              e.startRelease (0.5f, 4.0f);
          }, 5000 },
        { "release running out", [] (Envelope& e)
          {
              e.startAttackPhase (0.0f, 0.0f);
              run (e, 10);
              e.startRelease (0.01f, -3.0f);
              // The sustain level glides during a release, which does not head for it; its ramp
              // must still be moved on by skipping.
              e.sustainLevel.setValue (0.9f, 100);
          }, 2000 },
        { "legato dip", [] (Envelope& e)
          {
              e.startAttackPhase (0.0f, 0.0f);
              run (e, 10);
              e.startQuickFadeOutAndFadeIn();
          }, 50 },
    };

    for (const auto& c : cases)
    {
        // 300 steps in chunks of 7 leave 6 over, and in chunks of 128 leave 44, so a shorter last
        // skip is covered too.
        for (const int chunk : { 1, 7, 128 })
        {
            auto stepped = envelopeAt (0.6f, 0.004f);
            c.setUp (stepped);
            // Copied after the set-up, so both envelopes start from the same state.
            auto skipped = stepped;

            for (int i = 0; i < c.steps; ++i)
            {
                stepped.advanceRamps();
                stepped.nextEnvelopeValue();
            }

            for (int done = 0; done < c.steps; done += chunk)
                skipped.skip (std::min (chunk, c.steps - done));

            const auto where = std::string (c.name) + ", in chunks of " + std::to_string (chunk);
            EXPECT_EQ (skipped.stage, stepped.stage) << where;
            // Compared exactly, not within a tolerance: a difference in rounding alone would
            // already fail.
            EXPECT_EQ (skipped.value, stepped.value) << where;
            EXPECT_EQ (skipped.stageLevel, stepped.stageLevel) << where;
            EXPECT_EQ (skipped.phase, stepped.phase) << where;
            EXPECT_EQ (skipped.phaseIncrement, stepped.phaseIncrement) << where;
            EXPECT_EQ (skipped.exponent, stepped.exponent) << where;
            EXPECT_EQ (skipped.sustainLevel.current, stepped.sustainLevel.current) << where;
            EXPECT_EQ (skipped.sustainLevel.remaining, stepped.sustainLevel.remaining) << where;
        }
    }
}

// A filter switched off mid-note and on again continues as if it had been on all along: the
// envelope and the ramps moved on while it was off.
TEST (VoiceFilter, SwitchedOffAndOnAgainContinuesWhereItWouldBe)
{
    auto start = [] (KVVirorov::VoiceFilter& f)
    {
        f.ladder.mode = 1;
        f.ladder.cutoff.setValue (300.0f, 0);
        // The call before sets the starting point at once; this one glides from there over 900
        // samples.
        f.ladder.cutoff.setValue (3000.0f, 900);
        f.ladder.envelopeAmount.setValue (0.7f, 0);
        f.ladder.resonance.setValue (1.5f, 0);
        f.ladder.drive.setValue (1.0f, 0);
        f.ladder.outputGain.setValue (1.0f, 0);
        f.envelope.sustainLevel.setValue (0.3f, 0);
        f.envelope.decayTime.setValue (0.02f, 0);
        f.envelope.decayCurve.setValue (5.0f, 0);
        f.envelope.startAttackPhase (0.01f, 0.0f);
    };

    KVVirorov::VoiceFilter always (rate), interrupted (rate);
    start (always);
    start (interrupted);

    float a[2][128] = {}, b[2][128] = {};

    for (int block = 0; block < 30; ++block)
    {
        // The mode is 0 from sample 384 to 1535. The attack ends near sample 480, the cutoff glide
        // at 900 and the decay near 1440, so all three run out while the filter is off.
        interrupted.ladder.mode = block >= 3 && block < 12 ? 0 : 1;

        for (int i = 0; i < 128; ++i)
            a[0][i] = a[1][i] = b[0][i] = b[1][i] = (float) std::sin (0.05 * (block * 128 + i));

        always.process (a, 128);
        interrupted.process (b, 128);
    }

    EXPECT_EQ (interrupted.envelope.value, always.envelope.value);
    EXPECT_EQ (interrupted.envelope.stage, always.envelope.stage);
    EXPECT_EQ (interrupted.ladder.cutoff.current, always.ladder.cutoff.current);
    EXPECT_EQ (interrupted.ladder.cutoff.remaining, always.ladder.cutoff.remaining);
}

} // namespace EnvelopeTestFile
