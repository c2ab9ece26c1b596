// Changing a region's sustain level while a note sustains moves the note's level there
// (gliding over the smoothing time), for the amplitude and the pitch envelope.

#include <gtest/gtest.h>

#include "support/plugin/SamplerFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SustainChangeTestFile
{

using namespace sampler;

namespace
{
    /** Renders a held note for `seconds`, applying the change before the block that starts
        at `changeAt` seconds. */
    juce::AudioBuffer<float> renderWithChange (Instrument& inst, double rate, double seconds, double changeAt,
                                               const std::function<void()>& change)
    {
        Renderer renderer (*inst.preset, rate);
        juce::MidiBuffer events;
        noteOn (events, 0, 69);

        const auto frames = (int) (seconds * rate);
        juce::AudioBuffer<float> out (2, frames);
        out.clear();
        int start = 0;

        for (const auto& block : renderer.splitIntoBlocks (events, frames))
        {
            if (start <= (int) (changeAt * rate) && (int) (changeAt * rate) < start + renderer.blockSize)
            {
                change();
                renderer.synth.smoothParameterChanged();
            }

            const auto n = std::min (renderer.blockSize, frames - start);
            renderer.synth.renderNextBlock (out, block, start, n, inst.preset);
            start += n;
        }

        return out;
    }
}

TEST (SustainChange, TheAmplitudeFollowsANewSustainLevelMidNote)
{
    constexpr double rate = 44100.0;
    Instrument inst (2 * (int) rate);
    auto& p = inst.regionParams();
    p.setParamValue<bool> (Region::searchZeroCrossings, false);
    p.setParamValue<float> (Region::attackTime_sec, 0.0f);
    p.setParamValue<float> (Region::decayTime_sec, 0.01f);
    p.setParamValue<float> (Region::sustainLevel, 0.8f);

    const auto out = renderWithChange (inst, rate, 0.8, 0.3, [&] { p.setParamValue<float> (Region::sustainLevel, 0.2f); });

    const auto before = tone::rms (out, 0, (int) (0.15 * rate), (int) (0.28 * rate));
    const auto after = tone::rms (out, 0, (int) (0.6 * rate), (int) (0.78 * rate));
    ASSERT_GT (before, 0.01);
    EXPECT_NEAR (after / before, 0.25, 0.03);

    // A glide, not a step: no sample-to-sample jump bigger than the tone itself makes.
    float largestStep = 0.0f;
    for (int i = (int) (0.29 * rate); i < (int) (0.4 * rate); ++i)
        largestStep = std::max (largestStep, std::abs (out.getSample (0, i) - out.getSample (0, i - 1)));
    EXPECT_LT (largestStep, 0.1f);
}

TEST (SustainChange, ThePitchFollowsANewPitchSustainLevelMidNote)
{
    constexpr double rate = 44100.0;
    Instrument inst (2 * (int) rate);
    auto& p = inst.regionParams();
    p.setParamValue<bool> (Region::searchZeroCrossings, false);
    p.setParamValue<bool> (Region::pitchEnvelopeOn, true);
    p.setParamValue<float> (Region::startingPitchOctaveValue, 12.0f);
    p.setParamValue<float> (Region::pitchAttackTime_sec, 0.0f);
    p.setParamValue<float> (Region::pitchDecayTime_sec, 0.0f);
    p.setParamValue<float> (Region::pitchSustainLevel, 1.0f);

    // Sustaining at 0.5 of the way back from an octave up: six semitones up.
    const auto out = renderWithChange (inst, rate, 0.8, 0.3, [&] { p.setParamValue<float> (Region::pitchSustainLevel, 0.5f); });

    const auto hzBefore = tone::frequencyOf (out, 0, (int) (0.1 * rate), (int) (0.28 * rate), rate);
    const auto hzAfter = tone::frequencyOf (out, 0, (int) (0.55 * rate), (int) (0.75 * rate), rate);
    ASSERT_GT (hzBefore, 0.0);
    ASSERT_GT (hzAfter, 0.0);
    EXPECT_NEAR (tone::semitones (hzBefore, 441.0), 0.0, 0.5);
    EXPECT_NEAR (tone::semitones (hzAfter, 441.0), 6.0, 0.5);
}

} // namespace SustainChangeTestFile
