// A region's pitch envelope bends the note: it starts "startingPitchOctaveValue" semitones
// away and reaches the played pitch as the envelope rises, when "pitchEnvelopeOn" is set.

#include <gtest/gtest.h>

#include "support/plugin/SamplerFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PitchEnvelopeTestFile
{

using namespace sampler;

namespace
{
    struct PitchEnvelopeCase
    {
        bool on;
        float startSemitones;
        double from, to;            // seconds
        double expectedSemitones;   // relative to the played note
    };

    class PitchEnvelope : public ::testing::TestWithParam<PitchEnvelopeCase> {};
}

TEST_P (PitchEnvelope, MovesTheNotesPitchOverTimeAsSet)
{
    constexpr double rate = 44100.0;
    const auto c = GetParam();

    Instrument inst (2 * (int) rate);
    auto& p = inst.regionParams();
    p.setParamValue<bool> (Region::searchZeroCrossings, false);
    p.setParamValue<bool> (Region::pitchEnvelopeOn, c.on);
    p.setParamValue<float> (Region::startingPitchOctaveValue, c.startSemitones);
    p.setParamValue<float> (Region::pitchAttackTime_sec, 0.3f);     // a straight rise over 0.3 s
    p.setParamValue<float> (Region::pitchAttackCurve, 0.0f);
    p.setParamValue<float> (Region::pitchDecayTime_sec, 0.0f);
    p.setParamValue<float> (Region::pitchSustainLevel, 1.0f);

    Renderer renderer (*inst.preset, rate);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    const auto out = renderer.render ((int) (0.55 * rate), events);

    const auto hz = tone::frequencyOf (out, 0, (int) (c.from * rate), (int) (c.to * rate), rate);
    ASSERT_GT (hz, 0.0);
    EXPECT_NEAR (tone::semitones (hz, 441.0), c.expectedSemitones, 0.5)
        << "on " << c.on << ", start " << c.startSemitones << ", " << c.from << " s to " << c.to << " s";
}

// Half-way through the rise the pitch is half-way back; after it, the note's own pitch.
INSTANTIATE_TEST_SUITE_P (Cases, PitchEnvelope, ::testing::Values (
    PitchEnvelopeCase { true,   12.0f, 0.02, 0.05, 10.5 },
    PitchEnvelopeCase { true,   12.0f, 0.13, 0.17,  6.0 },
    PitchEnvelopeCase { true,  -12.0f, 0.13, 0.17, -6.0 },
    PitchEnvelopeCase { true,   12.0f, 0.35, 0.50,  0.0 },
    PitchEnvelopeCase { false,  12.0f, 0.13, 0.17,  0.0 }));

} // namespace PitchEnvelopeTestFile
