// The convolution engine against a time-domain convolution of the same impulse response: no
// added latency and float accuracy, whatever the response's length (1 ms to 10 s) and however
// the host cuts the audio into blocks (1 to 4096 samples, changing from call to call).

#include <gtest/gtest.h>

#include "plugin/effects/convolution/Convolver.h"
#include "ConvolutionReference.h"

#include <algorithm>
#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PartitionedConvolutionTestFile
{

using namespace convtest;

namespace
{
    struct Case
    {
        const char* name;
        int irLength;
        std::vector<int> blocks;    // call lengths, repeated to the end of the signal
        bool impulses;              // a sparse input (long responses) instead of noise
    };

    const std::vector<int> mixedBlocks { 1, 4096, 17, 1023, 256, 2, 777, 1024, 1025, 64, 3 };

    std::vector<float> runInCalls (DSP::PartitionedConvolution& convolution, std::vector<float> signal,
                                   const std::vector<int>& blocks)
    {
        for (size_t start = 0, call = 0; start < signal.size(); ++call)
        {
            const auto n = std::min ((size_t) blocks[call % blocks.size()], signal.size() - start);
            convolution.process (signal.data() + start, (int) n);
            start += n;
        }

        return signal;
    }
}

class PartitionedConvolutionMatchesDirect : public ::testing::TestWithParam<Case> {};

TEST_P (PartitionedConvolutionMatchesDirect, ForEveryCallLength)
{
    const auto& c = GetParam();
    const auto h = randomSignal (c.irLength, 7 + c.irLength);
    const auto kernel = std::make_shared<const DSP::ConvolutionKernel> (h.data(), c.irLength);
    DSP::PartitionedConvolution convolution (kernel);

    std::vector<float> x, expected;

    if (c.impulses)
    {
        // Past the whole response, with an impulse on the first sample (no latency) and
        // others straddling partitions.
        const int length = c.irLength + 3000;
        const std::vector<std::pair<int, float>> train { { 0, 1.0f }, { 1, -0.5f }, { 1500, 0.25f },
                                                          { c.irLength / 2 + 3, 0.75f }, { c.irLength - 1, -1.0f } };
        x.assign ((size_t) length, 0.0f);

        for (const auto& [at, height] : train)
            x[(size_t) at] += height;

        expected = ofImpulses (train, h, length);
    }
    else
    {
        x = randomSignal (std::max (3 * c.irLength, 9000), 3);
        expected = direct (x, h);
    }

    const auto y = runInCalls (convolution, x, c.blocks);
    EXPECT_LT (relativeError (y.data(), expected, y.size()), 2.0e-5) << c.name;

    // The first output sample already carries the response's first tap: no latency. Its
    // rounding is that of the transforms, which share it across a whole block: it is measured
    // against the output's scale (16 float steps of its peak). Which algorithm the planner
    // measured fastest, and so the rounding itself, differs from run to run on a busy machine.
    const double peak = std::abs (*std::max_element (expected.begin(), expected.end(),
                                                     [] (float a, float b) { return std::abs (a) < std::abs (b); }));
    const double tolerance = 1.0e-6 * peak + 1.0e-7;
    EXPECT_NEAR (y[0], x[0] * h[0], tolerance);
    EXPECT_GT (std::abs (x[0] * h[0]), 100 * tolerance) << "a first sample that tells a delay apart";

    // A reset forgets everything: the same input gives the same output again.
    convolution.reset();
    const auto again = runInCalls (convolution, x, { 4096 });
    EXPECT_LT (relativeError (again.data(), expected, again.size()), 2.0e-5) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Lengths, PartitionedConvolutionMatchesDirect, ::testing::Values (
    Case { "OneMillisecondAt48k_Blocks1", 48, { 1 }, false },
    Case { "OneMillisecondAt48k_Mixed", 48, mixedBlocks, false },
    Case { "OneSample", 1, mixedBlocks, false },
    Case { "OnePartition_Blocks4096", 1024, { 4096 }, false },
    Case { "OnePartitionAndOne_Mixed", 1025, mixedBlocks, false },
    Case { "SeveralPartitions_Blocks1", 3000, { 1 }, false },
    Case { "SeveralPartitions_Mixed", 5000, mixedBlocks, false },
    Case { "SeveralPartitions_Blocks4096", 5000, { 4096 }, false },
    Case { "TenSecondsAt48k_Mixed", 480000, mixedBlocks, true },
    Case { "TenSecondsAt48k_Blocks1", 480000, { 1 }, true },
    Case { "TenSecondsAt48k_Blocks4096", 480000, { 4096 }, true }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (Convolver, AMonoResponseServesEveryOutputAndAStereoOneGoesSideBySide)
{
    const auto left = randomSignal (700, 1), right = randomSignal (700, 2);
    const auto x0 = randomSignal (3000, 3), x1 = randomSignal (3000, 4);

    for (const int numIR : { 1, 2 })
    {
        const float* ir[] = { left.data(), right.data() };
        DSP::Convolver convolver (ir, numIR, 700, 2);
        auto a = x0, b = x1;
        float* channels[] = { a.data(), b.data() };
        convolver.render (channels, 2, 3000);

        EXPECT_LT (relativeError (a.data(), direct (x0, left), 3000), 2.0e-5);
        EXPECT_LT (relativeError (b.data(), direct (x1, numIR == 1 ? left : right), 3000), 2.0e-5) << numIR;
    }

    // Fewer channels than outputs: the others are not touched.
    const float* ir[] = { left.data() };
    DSP::Convolver convolver (ir, 1, 700, 2);
    auto a = x0;
    float* channels[] = { a.data() };
    convolver.render (channels, 1, 3000);
    EXPECT_LT (relativeError (a.data(), direct (x0, left), 3000), 2.0e-5);
}

TEST (Convolver, ASilentResponseGivesSilence)
{
    std::vector<float> zeros (1024, 0.0f);
    const float* ir[] = { zeros.data() };
    DSP::Convolver convolver (ir, 1, 1024, 2);
    auto a = randomSignal (5000, 5), b = randomSignal (5000, 6);
    float* channels[] = { a.data(), b.data() };
    convolver.render (channels, 2, 5000);

    EXPECT_EQ (*std::max_element (a.begin(), a.end()), 0.0f);
    EXPECT_EQ (*std::min_element (b.begin(), b.end()), 0.0f);
}

} // namespace PartitionedConvolutionTestFile
