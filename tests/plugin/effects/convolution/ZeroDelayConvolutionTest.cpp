// The engine's exchange of convolvers: silence before the first load, a swap that starts the
// new response on the next call (no gap, no half-built convolver), a stale load that never
// replaces a newer one, and replaced convolvers freed only once the audio side let go.

#include <gtest/gtest.h>

#include "plugin/effects/convolution/Resampler.h"
#include "plugin/effects/convolution/ZeroDelayConvolution.h"
#include "ConvolutionReference.h"

#include <atomic>
#include <cmath>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ZeroDelayConvolutionTestFile
{

using namespace convtest;

namespace
{
    juce::AudioBuffer<float> bufferOf (const std::vector<float>& v, int numChannels = 1)
    {
        juce::AudioBuffer<float> b (numChannels, (int) v.size());

        for (int c = 0; c < numChannels; ++c)
            std::copy (v.begin(), v.end(), b.getWritePointer (c));

        return b;
    }

    void renderInBlocks (ZeroDelayConvolution& engine, juce::AudioBuffer<float>& audio, int start, int end, int block)
    {
        for (int i = start; i < end; i += block)
        {
            const int n = std::min (block, end - i);
            float* channels[] = { audio.getWritePointer (0) + i, audio.getWritePointer (1) + i };
            engine.render (channels, 2, n);
        }
    }
}

TEST (ZeroDelayConvolution, AFreshEngineRendersSilenceAndAMonoResponseFeedsBothOutputs)
{
    ZeroDelayConvolution engine (48000.0, 2);
    auto noise = randomSignal (4000, 1);
    juce::AudioBuffer<float> audio (2, 4000);
    std::copy (noise.begin(), noise.end(), audio.getWritePointer (0));
    std::copy (noise.begin(), noise.end(), audio.getWritePointer (1));
    renderInBlocks (engine, audio, 0, 4000, 256);
    EXPECT_EQ (audio.getMagnitude (0, 4000), 0.0f);

    const auto h = randomSignal (2000, 2);
    ASSERT_TRUE (engine.loadConvolutionData (bufferOf (h), 48000.0));
    std::copy (noise.begin(), noise.end(), audio.getWritePointer (0));
    std::copy (noise.begin(), noise.end(), audio.getWritePointer (1));
    renderInBlocks (engine, audio, 0, 4000, 256);

    const auto expected = direct (noise, h);
    EXPECT_LT (relativeError (audio.getReadPointer (0), expected, 4000), 2.0e-5);
    EXPECT_LT (relativeError (audio.getReadPointer (1), expected, 4000), 2.0e-5);
}

TEST (ZeroDelayConvolution, ASwapFadesFromTheOldTailToTheNewResponseWithoutACut)
{
    ZeroDelayConvolution engine (48000.0, 2);
    const auto first = randomSignal (1500, 3), second = randomSignal (2500, 4);
    const auto x = randomSignal (6000, 5);
    juce::AudioBuffer<float> audio (2, 6000);

    for (int c = 0; c < 2; ++c)
        std::copy (x.begin(), x.end(), audio.getWritePointer (c));

    engine.loadConvolutionData (bufferOf (first, 2), 48000.0, 1);
    renderInBlocks (engine, audio, 0, 2000, 300);
    engine.loadConvolutionData (bufferOf (second, 2), 48000.0, 2);
    renderInBlocks (engine, audio, 2000, 6000, 300);

    const auto old = direct (x, first);
    const std::vector<float> after (x.begin() + 2000, x.end());
    const auto fresh = direct (after, second);
    const int fade = ZeroDelayConvolution::crossfadeLength;

    // Before the swap: the first response. Across the fade: from the old response's output,
    // tail included, to the new one's; after it: the new response over the input from the
    // swap on (its history starts empty).
    EXPECT_LT (relativeError (audio.getReadPointer (0), old, 2000), 2.0e-5);

    for (int i = 0; i < fade; i += 97)
    {
        const float g = (float) i / (float) fade;
        EXPECT_NEAR (audio.getSample (1, 2000 + i), g * fresh[(size_t) i] + (1.0f - g) * old[(size_t) (2000 + i)], 1.0e-3f) << i;
    }

    const std::vector<float> settled (fresh.begin() + fade, fresh.end());
    EXPECT_LT (relativeError (audio.getReadPointer (1) + 2000 + fade, settled, settled.size()), 2.0e-5);
}

TEST (ZeroDelayConvolution, ALoadOfAnEarlierGenerationNeverReplacesALaterOne)
{
    ZeroDelayConvolution engine (44100.0, 2);
    ASSERT_TRUE (engine.loadConvolutionData (bufferOf (randomSignal (100, 6)), 44100.0, 5));
    const auto later = engine.getCurrent();
    EXPECT_FALSE (engine.loadConvolutionData (bufferOf (randomSignal (100, 7)), 44100.0, 4));
    EXPECT_FALSE (engine.unloadConvolutionData (3));
    EXPECT_EQ (engine.getCurrent(), later);
    EXPECT_TRUE (engine.unloadConvolutionData (5));
    EXPECT_NE (engine.getCurrent(), later);
}

TEST (ZeroDelayConvolution, ReplacedConvolversAreFreedOnlyAfterTheAudioSideLetGo)
{
    ZeroDelayConvolution engine (48000.0, 2);
    engine.loadConvolutionData (bufferOf (randomSignal (3000, 8)), 48000.0);
    std::weak_ptr<DSP::Convolver> first = engine.getCurrent();

    {
        // A render still running with the old convolver keeps it.
        const auto heldByAudio = engine.getCurrent();
        engine.loadConvolutionData (bufferOf (randomSignal (3000, 9)), 48000.0);
        engine.getReleasePool().releaseUnused();
        EXPECT_FALSE (first.expired());
    }

    engine.getReleasePool().releaseUnused();
    EXPECT_TRUE (first.expired());
    // The current one is never freed by the pool.
    EXPECT_NE (engine.getCurrent(), nullptr);
    EXPECT_EQ (engine.getReleasePool().size(), 1u);
}

TEST (ZeroDelayConvolution, LoadsWhileTheAudioThreadRendersKeepTheOutputFinite)
{
    ZeroDelayConvolution engine (48000.0, 2);
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    bool finite = true;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);

        while (! done || blocks < 50)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, 128);

            engine.render (buffer.getArrayOfWritePointers(), 2, 128);
            finite = finite && std::isfinite (buffer.getSample (0, 127)) && std::isfinite (buffer.getSample (1, 0));
            ++blocks;
        }
    });

    for (int i = 0; i < 30; ++i)
    {
        engine.loadConvolutionData (bufferOf (randomSignal (500 + 300 * i, i), 1 + i % 2), 48000.0, (uint64_t) i);
        engine.getReleasePool().releaseUnused();
    }

    done = true;
    audio.join();
    EXPECT_TRUE (finite);

    // Once the audio side has faded over to the current convolver, only that one is kept.
    juce::AudioBuffer<float> buffer (2, ZeroDelayConvolution::crossfadeLength);
    engine.render (buffer.getArrayOfWritePointers(), 2, buffer.getNumSamples());
    engine.getReleasePool().releaseUnused();
    EXPECT_EQ (engine.getReleasePool().size(), 1u);
}

//==============================================================================
namespace
{
    struct StopAfterFirstChannel : public Resampler
    {
        bool shouldStop() const override { return ++asked > 1; }
        mutable int asked = 0;
    };

    juce::AudioBuffer<float> sine (double hz, double rate, int length, int numChannels)
    {
        juce::AudioBuffer<float> b (numChannels, length);

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < length; ++i)
                b.setSample (c, i, (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate + c));

        return b;
    }
}

TEST (Resampler, EqualRatesCopyAndOtherRatesKeepTheLengthInTimeAndThePitch)
{
    const auto source = sine (1000.0, 44100.0, 44100, 2);
    juce::AudioBuffer<float> out;
    Resampler resampler;

    ASSERT_TRUE (resampler.resample (out, source, 44100, 44100));
    EXPECT_EQ (out.getNumSamples(), 44100);
    EXPECT_EQ (out.getSample (1, 1234), source.getSample (1, 1234));

    ASSERT_TRUE (resampler.resample (out, source, 44100, 48000));
    EXPECT_EQ (out.getNumChannels(), 2);
    EXPECT_NEAR (out.getNumSamples(), 48000, 2);

    // Still a 1 kHz sine, in phase with the source: no delay of the converter's own.
    for (const int i : { 100, 20000, 40000 })
        EXPECT_NEAR (out.getSample (1, i), (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / 48000.0 + 1), 2.0e-3) << i;

    EXPECT_FALSE (resampler.resample (out, source, 0, 48000));
}

TEST (Resampler, AStopRequestBetweenChannelsKeepsOnlyTheChannelsDone)
{
    const auto source = sine (500.0, 48000.0, 4800, 2);
    juce::AudioBuffer<float> out;
    StopAfterFirstChannel resampler;

    EXPECT_FALSE (resampler.resample (out, source, 48000, 96000));
    EXPECT_GT (out.getMagnitude (0, 0, out.getNumSamples()), 0.9f);
    EXPECT_EQ (out.getMagnitude (1, 0, out.getNumSamples()), 0.0f);
}

} // namespace ZeroDelayConvolutionTestFile
