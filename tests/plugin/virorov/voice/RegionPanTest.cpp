// A region's pan places its sound between the outputs, on top of the preset's spread.

#include <gtest/gtest.h>

#include "support/plugin/SamplerFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RegionPanTestFile
{

using namespace sampler;

TEST (Voice, ARegionsPanPlacesItBetweenTheOutputsWithTheMixersLaw)
{
    constexpr double rate = 44100.0;
    const double centred = 0.5 / std::sqrt (2.0);   // the sine's level on each side at pan 0

    struct Case { float pan; double left, right; };

    // The mixer's law 0.75 -+ 0.5p - 0.25p^2, scaled so that the centre keeps its level.
    for (const auto& c : { Case { 0.0f, 1.0, 1.0 }, Case { -1.0f, 4.0 / 3.0, 0.0 }, Case { 1.0f, 0.0, 4.0 / 3.0 },
                           Case { 0.5f, 0.4375 / 0.75, 0.9375 / 0.75 }, Case { -0.5f, 0.9375 / 0.75, 0.4375 / 0.75 } })
    {
        Instrument inst;
        inst.regionParams().setParamValue<float> (Region::pan, c.pan);
        Renderer renderer (*inst.preset);
        juce::MidiBuffer events;
        noteOn (events, 0, 69);
        const auto out = renderer.render ((int) (0.3 * rate), events);

        EXPECT_NEAR (tone::rms (out, 0, 4410, out.getNumSamples()), c.left * centred, 0.01) << c.pan;
        EXPECT_NEAR (tone::rms (out, 1, 4410, out.getNumSamples()), c.right * centred, 0.01) << c.pan;
    }
}

} // namespace RegionPanTestFile
