#include <gtest/gtest.h>

#include "plugin/dsp/PitchSpeedShifter.h"
#include "support/CountingAllocator.h"

#include <atomic>
#include <thread>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PitchSpeedShifterTestFile
{

namespace
{
    /** A source of sourceLength samples valued 1, 2, 3 ... (channel 1 the negatives),
        handed over in blocks as a voice's sample reader would. */
    class RampSource : public DSP::PitchSpeedShifter
    {
    public:
        explicit RampSource (int length) : sourceLength (length) {}

        int grabs = 0;

    protected:
        int grabSamplesToProcess (float** destination, int maximum) override
        {
            ++grabs;
            const int n = std::min (maximum, sourceLength - position);

            for (int i = 0; i < n; ++i)
            {
                destination[0][i] = (float) (position + i + 1);
                destination[1][i] = -(float) (position + i + 1);
            }

            position += n;
            return n;
        }

    private:
        int sourceLength;
        int position = 0;
    };

    struct Output
    {
        explicit Output (int n) : left ((size_t) n, -99.0f), right ((size_t) n, -99.0f) {}
        std::vector<float> left, right;
        float* channels[2] { left.data(), right.data() };
    };
}

TEST (PitchSpeedShifter, AtUnitPitchReadsTheSourceOneSampleBehindWithoutSeams)
{
    RampSource source (1500);
    source.init (2, 512);

    Output out (2000);
    const int delivered = source.readWithPitchShift (out.channels, 2000);

    // The reading runs one sample behind its position: the first frame is the (silent)
    // history, then the source follows across every 512-sample block boundary.
    ASSERT_EQ (delivered, 1500);
    EXPECT_EQ (out.left[0], 0.0f);

    for (int i = 1; i < delivered; ++i)
    {
        ASSERT_EQ (out.left[(size_t) i], (float) i) << i;
        ASSERT_EQ (out.right[(size_t) i], -(float) i) << i;
    }

    EXPECT_TRUE (source.hasReachedEndOfSource());
    EXPECT_EQ (source.readWithPitchShift (out.channels, 10), 0);
}

struct PitchCase
{
    float pitchFactor;
    int expectedFrames;
};

class PitchSpeedShifterRate : public ::testing::TestWithParam<PitchCase> {};

TEST_P (PitchSpeedShifterRate, InterpolatesLinearlyAtThePitchFactor)
{
    const auto& c = GetParam();
    RampSource source (1024);
    source.init (2, 512);
    source.setPitchFactor (c.pitchFactor);

    Output out (4096);
    int delivered = 0;

    // Sub-blocks of 100 frames, as the voice renders them.
    while (delivered < 4096)
    {
        float* channels[2] { out.left.data() + delivered, out.right.data() + delivered };
        const int n = source.readWithPitchShift (channels, std::min (100, 4096 - delivered));
        delivered += n;

        if (n < 100)
            break;
    }

    EXPECT_EQ (delivered, c.expectedFrames);

    // Frame i reads at position i * factor, between source values k - 1 and k (1-based ramp).
    for (int i = 1; i < delivered; ++i)
        ASSERT_NEAR (out.left[(size_t) i], (float) i * c.pitchFactor, 1e-3f) << "frame " << i;
}

INSTANTIATE_TEST_SUITE_P (Factors, PitchSpeedShifterRate, ::testing::Values (
    PitchCase { 1.0f, 1024 },
    PitchCase { 0.5f, 2048 },
    PitchCase { 2.0f, 512 },
    PitchCase { 0.75f, 1366 }));

TEST (PitchSpeedShifter, BaseFactorScalesThePitchFactor)
{
    RampSource source (10);
    source.setBasePitchFactor (2.0f);
    source.setPitchFactor (1.5f);
    EXPECT_FLOAT_EQ (source.getPitchFactor(), 3.0f);

    source.setBasePitchFactor (0.5f);
    EXPECT_FLOAT_EQ (source.getPitchFactor(), 1.5f);
}

TEST (PitchSpeedShifter, ResetStartsAgainAndReadingAllocatesNothing)
{
    RampSource source (100000);
    source.init (2, 512);
    source.setPitchFactor (1.3f);
    Output out (512);

    kvtest::AllocationCounter counter;

    for (int block = 0; block < 50; ++block)
        ASSERT_EQ (source.readWithPitchShift (out.channels, 512), 512);

    EXPECT_EQ (counter.count(), 0u);

    source.reset();
    EXPECT_FALSE (source.hasReachedEndOfSource());
}

TEST (PitchSpeedShifter, UnitPitchAfterAFractionalPositionKeepsInterpolating)
{
    RampSource source (4000);
    source.init (2, 512);
    source.setPitchFactor (0.75f);
    Output out (1500);

    ASSERT_EQ (source.readWithPitchShift (out.channels, 301), 301);   // position 225.75

    // Unit pitch from a position between frames: still interpolated (no copy of whole
    // frames), across the next block boundary, and copied again once the position is whole.
    source.setPitchFactor (1.0f);
    float* rest[2] { out.left.data() + 301, out.right.data() + 301 };
    ASSERT_EQ (source.readWithPitchShift (rest, 1000), 1000);

    for (int i = 1; i < 1301; ++i)
    {
        const float position = i <= 301 ? (float) i * 0.75f : 225.75f + (float) (i - 301);
        ASSERT_NEAR (out.left[(size_t) i], position, 1e-3f) << "frame " << i;
        ASSERT_NEAR (out.right[(size_t) i], -position, 1e-3f) << "frame " << i;
    }
}

TEST (PitchSpeedShifter, ReadingNeverWaitsForAPreparationHoldingTheLock)
{
    RampSource source (4000);
    source.init (2, 512);

    std::atomic<bool> held { false }, release { false };

    // A preparation on another thread holds the reading state.
    std::thread preparation ([&]
    {
        const juce::ScopedLock sl (source.getLock());
        held = true;

        while (! release.load())
            std::this_thread::yield();
    });

    while (! held.load())
        std::this_thread::yield();

    // The reader gets silence for that call, and its position stays where it was.
    Output out (300);
    source.setPitchFactor (2.0f);
    ASSERT_EQ (source.readWithPitchShift (out.channels, 100), 100);
    release = true;
    preparation.join();

    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (out.left[(size_t) i], 0.0f) << i;

    EXPECT_EQ (source.grabs, 0);
    EXPECT_FLOAT_EQ (source.getPitchFactor(), 1.0f);

    ASSERT_EQ (source.readWithPitchShift (out.channels, 200), 200);

    for (int i = 1; i < 200; ++i)
        ASSERT_EQ (out.left[(size_t) i], (float) i) << i;
}

} // namespace PitchSpeedShifterTestFile
