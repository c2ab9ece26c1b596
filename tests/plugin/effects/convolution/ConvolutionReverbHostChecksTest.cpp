// The validator's checks on the convolution reverb holding an impulse response: every rate and
// block size without allocating on the audio thread, automation, repeated instances, editor.

#include <gtest/gtest.h>

#include "ConvolutionReference.h"
#include "ConvolutionReverbTestSupport.h"
#include "support/plugin/HostChecks.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ConvolutionReverbHostChecksTestFile
{

namespace
{
    kvtest::HostChecks checks()
    {
        // At the rate the state check plays at: a response resampled later would change the
        // state between saving and comparing.
        juce::MemoryBlock state;
        {
            ConvolutionReverbProcessor reverb;
            reverb.setCurrentPreset (convtest::makePreset ({ convtest::randomSignal (12000, 1), convtest::randomSignal (12000, 2) },
                                                           44100.0), {});
            reverb.getStateInformation (state);
        }

        kvtest::HostCheckOptions options;
        options.isInstrument = false;
        options.repetitions = 4;
        options.load = [state] (juce::AudioPluginInstance& p) { p.setStateInformation (state.getData(), (int) state.getSize()); };
        return kvtest::HostChecks ([] { return std::make_unique<ConvolutionReverbProcessor>(); }, options);
    }
}

TEST (ConvolutionReverbHostChecks, PlaysAtEveryRateAndBlockSizeWithoutAllocating)
{
    convtest::PresetSandbox sandbox;
    checks().prepareAtEveryRateAndBlockSize();
}

TEST (ConvolutionReverbHostChecks, AutomationRepetitionAndEditor)
{
    convtest::PresetSandbox sandbox;
    auto c = checks();
    c.automateEveryParameter();
    c.parameterChangesFromAnotherThread();
    c.createAndReleaseRepeatedly();
    c.openAndCloseEditor();
}

TEST (ConvolutionReverbHostChecks, StateRoundTripsToTheByte)
{
    // A restored response is saved again exactly as it came (its coded bytes are kept).
    convtest::PresetSandbox sandbox;
    checks().stateRoundTrip();
}

} // namespace ConvolutionReverbHostChecksTestFile
