// The Ztx layer over Rubber Band: pitch and time mapping measured on a test tone.

#include <gtest/gtest.h>

#include "platform/Ztx.h"
#include "support/CountingAllocator.h"
#include "support/plugin/ToneMeasure.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ZtxTestFile
{

namespace
{
    constexpr double rate = 44100.0;

    // Neither Ztx::ZtxPropertyPitchFactor nor Ztx::ZtxPropertyTimeFactor.
    constexpr long unknownProperty = 999;

    /** A source that plays a buffer once. */
    struct BufferSource
    {
        const juce::AudioBuffer<float>* audio = nullptr;
        int position = 0;
        int calls = 0;

        // Hands out the next frames and moves position on by what it copied. Near the end it
        // returns fewer than asked, then 0: with 44100 frames and position 44000, a request for
        // 256 gives 100. The audio must be set and have two channels, as the copy loop has a fixed
        // count of two.
        static long read (float** channels, long numFrames, void* userData)
        {
            auto& s = *static_cast<BufferSource*> (userData);
            ++s.calls;
            const auto n = (long) std::min ((long) (s.audio->getNumSamples() - s.position), numFrames);

            for (int c = 0; c < 2; ++c)
                for (long i = 0; i < n; ++i)
                    channels[c][i] = s.audio->getSample (c, s.position + (int) i);

            s.position += (int) n;
            return n;
        }
    };

    /** An instance as the sampler's voices make it, reading the source. */
    void* createVoiceInstance (BufferSource& source, float sampleRate = (float) rate)
    {
        // The instance gets the address of source as its user data, so the source and the audio it
        // points to must outlive the instance.
        return ZtxCreate (Ztx::ZtxLambdaDefault, Ztx::ZtxQualityGood, Ztx::ZtxStereoChannels, BufferSource::read,
                          &source, sampleRate);
    }

    /** Pulls everything an instance gives in blocks of blockSize. */
    juce::AudioBuffer<float> pullAll (void* instance, int blockSize, int limit)
    {
        // Room for limit frames is made up front, and limit also ends the loop for a stream that
        // would go on longer.
        juce::AudioBuffer<float> out (2, limit);
        out.clear();
        int total = 0;

        while (total < limit)
        {
            float* channels[2] = { out.getWritePointer (0, total), out.getWritePointer (1, total) };
            // The last request is cut to the room left: with blocks of 256 and a limit of 20000,
            // 78 full blocks make 19968 frames and the last one asks for 32.
            const auto want = std::min (blockSize, limit - total);
            const auto got = ZtxProcess (channels, want, instance);
            total += (int) got;

            // A short block is taken as the end of the stream.
            if (got < want)
                break;
        }

        // Shrinks the buffer to the frames received and keeps their content, so getNumSamples
        // gives callers the true output length.
        out.setSize (2, total, true);
        return out;
    }

    struct Mapping
    {
        // Both are factors: pitch 2.0 is an octave up, and time 2.0 makes the output twice as
        // long.
        double pitch, time;
    };

    class ZtxMapping : public testing::TestWithParam<Mapping> {};
}

TEST_P (ZtxMapping, ShiftsThePitchAndStretchesTheLengthIndependently)
{
    const auto m = GetParam();
    const int length = (int) rate;      // one second of 440 Hz
    const auto audio = tone::sine (440.0, rate, length);
    BufferSource source { &audio };

    void* instance = createVoiceInstance (source);
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (ZtxSetProperty (Ztx::ZtxPropertyPitchFactor, instance, m.pitch), 0);
    ASSERT_EQ (ZtxSetProperty (Ztx::ZtxPropertyTimeFactor, instance, m.time), 0);
    EXPECT_DOUBLE_EQ ((double) ZtxGetProperty (Ztx::ZtxPropertyPitchFactor, instance), m.pitch);

    // The cap is four times the input while the largest time factor in the suite is 2.0, so the
    // measured length comes from the stream's own end and not from the cap.
    const auto out = pullAll (instance, 128, length * 4);

    // The output lasts time x the input, within a block or two of the stretcher's own.
    EXPECT_NEAR (out.getNumSamples(), length * m.time, 2048.0);

    // Sound starts with the source's first frame: the lead-in is not heard.
    EXPECT_LT (tone::firstAbove (out, 0, 0.05f), 1024);

    // Measures around the middle, away from the start and end of the tone. The shortest case, time
    // 0.5, gives about 22050 frames, so the range of 8000 frames on either side runs from about
    // 3025 to 19025 and stays inside the output.
    const auto middle = out.getNumSamples() / 2;
    const auto f = tone::frequencyOf (out, 0, middle - 8000, middle + 8000, rate);
    EXPECT_NEAR (tone::semitones (f, 440.0 * m.pitch), 0.0, 0.1) << "measured " << f << " Hz";
    // The level is taken from channel 1 and the frequency from channel 0, so both channels have to
    // carry the tone. A sine of amplitude 0.5 has an RMS of about 0.354.
    EXPECT_NEAR (tone::rms (out, 1, middle - 8000, middle + 8000), 0.5 / std::sqrt (2.0), 0.1);

    ZtxDestroy (instance);
}

// The first case is the neutral one, the next four move one factor at a time, and the last moves
// both: 660 Hz over about 40517 frames.
INSTANTIATE_TEST_SUITE_P (Ztx, ZtxMapping,
                          testing::Values (Mapping { 1.0, 1.0 }, Mapping { 2.0, 1.0 }, Mapping { 0.5, 1.0 },
                                           Mapping { 1.0, 2.0 }, Mapping { 1.0, 0.5 },
                                           Mapping { 1.5, 44100.0 / 48000.0 }));

TEST (Ztx, ResetStartsTheStreamAnewAndAPitchChangeTakesEffectAtTheNextBlock)
{
    const auto audio = tone::sine (220.0, rate, (int) rate);
    BufferSource source { &audio };
    void* instance = createVoiceInstance (source);
    ASSERT_NE (instance, nullptr);

    // No factor has been set yet, so the tone is expected at its own 220 Hz. 20000 frames are less
    // than the one second the source holds.
    auto first = pullAll (instance, 256, 20000);
    ZtxReset (Ztx::ZtxResetClear, instance);
    // The position belongs to the test's source, so it is rewound by hand; otherwise the second
    // pull would read on from where the first one stopped.
    source.position = 0;
    ZtxSetProperty (Ztx::ZtxPropertyPitchFactor, instance, 2.0);
    auto second = pullAll (instance, 256, 30000);

    EXPECT_NEAR (tone::frequencyOf (first, 0, 5000, 20000, rate), 220.0, 2.0);
    EXPECT_NEAR (tone::frequencyOf (second, 0, 10000, 30000, rate), 440.0, 4.0);
    // The lead-in has to be hidden again after a reset, not just on a new instance.
    EXPECT_LT (tone::firstAbove (second, 0, 0.05f), 1024);
    ZtxDestroy (instance);
}

TEST (Ztx, ProcessingAllocatesNothingWhateverTheFactorsDo)
{
    const auto audio = tone::sine (330.0, rate, (int) rate);
    BufferSource source { &audio };
    void* instance = createVoiceInstance (source);
    ASSERT_NE (instance, nullptr);

    float left[128], right[128];
    float* channels[2] = { left, right };
    // A fixed seed makes the sequence of factors the same on every run.
    juce::Random random (7);

    // Declared after the tone, the instance and the buffers are set up, because their allocations
    // are not what is being tested.
    kvtest::AllocationCounter counter;

    // The pitch exponent runs from -3 to 3, so the factor changes on each block to somewhere
    // between 1/8 and 8.
    for (int block = 0; block < 300; ++block)
    {
        // Glides, jumps between notes far apart, rate changes and restarts.
        ZtxSetProperty (Ztx::ZtxPropertyPitchFactor, instance, std::pow (2.0, random.nextFloat() * 6.0 - 3.0));

        // Blocks 0, 37, 74 and so on get a new time factor between 0.5 and 2.0.
        if (block % 37 == 0)
            ZtxSetProperty (Ztx::ZtxPropertyTimeFactor, instance, 0.5 + 1.5 * random.nextFloat());

        // Six restarts, at blocks 0, 50, 100, 150, 200 and 250. The source is rewound with each.
        if (block % 50 == 0)
        {
            ZtxReset (Ztx::ZtxResetClear, instance);
            source.position = 0;
        }

        ZtxProcess (channels, 128, instance);
    }

    // Read before ZtxDestroy, so tearing the instance down is outside the check.
    EXPECT_EQ (counter.count(), 0u);
    ZtxDestroy (instance);
}

TEST (Ztx, RefusesUnusableArgumentsAndValues)
{
    // This source has no audio, and read would dereference the null pointer, so none of the calls
    // below may get as far as pulling from it.
    BufferSource source;
    EXPECT_EQ (ZtxCreate (Ztx::ZtxLambdaDefault, Ztx::ZtxQualityGood, Ztx::ZtxStereoChannels, nullptr, &source, 44100.0f), nullptr);
    EXPECT_EQ (ZtxCreate (Ztx::ZtxLambdaDefault, Ztx::ZtxQualityGood, Ztx::ZtxMinChannels - 1, BufferSource::read, &source, 44100.0f), nullptr);
    EXPECT_EQ (ZtxCreate (Ztx::ZtxLambdaDefault, Ztx::ZtxQualityGood, Ztx::ZtxMaxChannels + 1, BufferSource::read, &source, 44100.0f), nullptr);
    EXPECT_EQ (createVoiceInstance (source, 0.0f), nullptr);

    void* instance = createVoiceInstance (source, 44100.0f);
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (ZtxSetProperty (Ztx::ZtxPropertyPitchFactor, instance, 0.0), -1);
    EXPECT_EQ (ZtxSetProperty (Ztx::ZtxPropertyPitchFactor, instance, std::nan ("")), -1);
    EXPECT_EQ (ZtxSetProperty (unknownProperty, instance, 1.0), -1);
    // Too large a factor is accepted and limited, unlike zero or NaN: the call returns 0 and the
    // value read back is maxFactor, not 1000.
    EXPECT_EQ (ZtxSetProperty (Ztx::ZtxPropertyTimeFactor, instance, 1000.0), 0);
    EXPECT_DOUBLE_EQ ((double) ZtxGetProperty (Ztx::ZtxPropertyTimeFactor, instance), Ztx::maxFactor);
    EXPECT_EQ (ZtxSetProperty (Ztx::ZtxPropertyPitchFactor, nullptr, 1.0), -1);
    // Without output channels the call reports 0 frames.
    EXPECT_EQ (ZtxProcess (nullptr, 16, instance), 0);
    ZtxDestroy (instance);
    ZtxDestroy (nullptr);
}

} // namespace ZtxTestFile
