#pragma once

// Helpers of the convolution reverb's tests: a sandboxed preset folder, presets made in
// memory, and waiting for the background jobs.

#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "support/KVTestUtils.h"

#include <memory>
#include <vector>

namespace convtest
{
    /** HOME and XDG_CONFIG_HOME in a temporary folder, so the preset folder is the test's. */
    struct PresetSandbox
    {
        kvtest::TempFolder folder;
        kvtest::ScopedEnv home { "HOME", folder.get().getFullPathName().toRawUTF8() };
        kvtest::ScopedEnv config { "XDG_CONFIG_HOME", (folder / "config").getFullPathName().toRawUTF8() };
    };

    inline IRPreset* makePreset (const std::vector<std::vector<float>>& channels, double rate,
                                 const juce::String& fileName = "test.wav")
    {
        juce::AudioBuffer<float> ir ((int) channels.size(), (int) channels[0].size());

        for (int c = 0; c < ir.getNumChannels(); ++c)
            std::copy (channels[(size_t) c].begin(), channels[(size_t) c].end(), ir.getWritePointer (c));

        auto* preset = new IRPreset();
        preset->setIRSampleData (ir, rate);
        preset->setIRBitsPerSample (24);
        preset->setIRSampleFileName (fileName);
        return preset;
    }

    /** Waits (pumping the message loop) until no job runs and the engine plays a response
        other than the one given. */
    inline bool waitForNewConvolver (ConvolutionReverbProcessor& reverb, const DSP::Convolver* other = nullptr)
    {
        return kvtest::pumpUntil ([&]
        {
            auto& jobs = reverb.getBackgroundIRManager();
            auto* engine = reverb.getConvolution();
            return ! jobs.isLoading() && ! jobs.isResampling() && ! jobs.isRendering()
                && engine != nullptr && engine->getCurrent().get() != other && ! engine->getCurrent()->isSilent();
        }, 20000);
    }

    /** Waits until no job runs and no result waits for its hand-back. */
    inline bool waitForJobs (ConvolutionReverbProcessor& reverb)
    {
        return kvtest::pumpUntil ([&]
        {
            auto& jobs = reverb.getBackgroundIRManager();
            return ! jobs.isLoading() && ! jobs.isResampling() && ! jobs.isRendering();
        }, 20000);
    }

    /** The response the engine plays now: an impulse through its current convolver. */
    inline std::vector<float> currentResponse (ConvolutionReverbProcessor& reverb, int channel, int length)
    {
        std::vector<float> impulse ((size_t) length, 0.0f);
        impulse[0] = 1.0f;
        DSP::PartitionedConvolution playing (reverb.getConvolution()->getCurrent()->getKernel (channel));
        playing.process (impulse.data(), length);
        return impulse;
    }
}
