// A chain reloaded from its saved form while the audio thread renders: every block is either
// the whole chain's output or the block as it came (the graph busy), never a chain that is
// half torn down or half wired.

#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FilterGraphReloadTestFile
{

using namespace kvtest;

namespace
{
    /** What one rendered block was. */
    enum class Block { untouched, wholeChain, halfWired };

    Block classify (const juce::AudioBuffer<float>& out, float input, float chainGain)
    {
        bool untouched = true, whole = true;

        for (int ch = 0; ch < out.getNumChannels(); ++ch)
        {
            const auto range = juce::FloatVectorOperations::findMinAndMax (out.getReadPointer (ch), out.getNumSamples());
            untouched = untouched && range.getStart() == input && range.getEnd() == input;
            whole = whole && std::abs (range.getStart() - input * chainGain) < 1.0e-4f
                          && std::abs (range.getEnd() - input * chainGain) < 1.0e-4f;
        }

        return untouched ? Block::untouched : (whole ? Block::wholeChain : Block::halfWired);
    }
}

TEST (FilterGraphReload, TheAudioThreadNeverRendersAHalfWiredChainWhileTheChainIsReloaded)
{
    HostSandbox sandbox;
    auto chain = makeChain (5);
    FilterGraph graph (chain, false);
    putPlugin (chain, 0, testPlugin ("Two", 2.0f));
    putPlugin (chain, 2, testPlugin ("Three", 3.0f));
    graph.configureChannelsAndPrepareToPlay (2, 2, 44100.0, 256, nullptr);
    settle (graph);

    constexpr float input = 0.25f, chainGain = 6.0f;
    ASSERT_FLOAT_EQ (runBlock (graph, { input, input }, 256).getSample (0, 0), input * chainGain);

    const auto saved = graph.createXml (nullptr);
    ASSERT_NE (saved, nullptr);

    std::atomic<bool> stop { false }, reloaded { false };
    std::atomic<int> wholeAfterReloads { 0 }, halfWired { 0 };
    std::atomic<float> firstHalfWired { 0.0f };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            const auto afterReloads = reloaded.load();

            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), input, 256);

            midi.clear();
            graph.processBlockThreadSafe (buffer, midi, false);

            switch (classify (buffer, input, chainGain))
            {
                case Block::untouched:  break;
                case Block::wholeChain: wholeAfterReloads += afterReloads ? 1 : 0; break;
                case Block::halfWired:
                    if (halfWired++ == 0)
                        firstHalfWired = buffer.getSample (0, 0);
                    break;
            }
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        graph.fromXmlAsync (*saved);
        settle (graph);
    }

    // How many blocks the audio thread renders during the reloads is the scheduler's affair (on
    // a busy core it may render none); that it renders the whole chain once they are over is
    // the graph's, so the test waits for that block, however late it comes. The bound only
    // keeps a graph that never renders again from hanging the run.
    reloaded = true;
    const auto renderedAfterReloads = pumpUntil ([&] { return wholeAfterReloads.load() > 0; }, 120000);

    stop = true;
    audio.join();

    EXPECT_EQ (halfWired.load(), 0) << "first half-wired block gave " << firstHalfWired.load();
    EXPECT_TRUE (renderedAfterReloads) << "the audio thread never rendered the whole chain after the reloads";

    // The reloaded chain is the saved one.
    EXPECT_FLOAT_EQ (runBlock (graph, { input, input }, 256).getSample (1, 100), input * chainGain);
}

} // namespace FilterGraphReloadTestFile
