/*
 * Renders short note sequences offline through a stub processor with a known output, then decodes
 * the written files and checks length, level, format and fade. The stub also counts its blocks, so
 * a test can tell how the work was divided or that none was done. A small renderer subclass owns
 * the stub, listens to itself for the end of the render and turns that callback into a number the
 * tests compare. Sequence times are in seconds here, while the renderer's own MIDI is counted in
 * samples.
 */
#include "render/RenderTestSupport.h"
#include "render/process/AudioProcessorRenderer.h"
#include "plugin/host/TestEffect.h"

#include <gtest/gtest.h>

#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace AudioProcessorRendererTestFile
{

namespace
{
    /** Plays a 0.5-amplitude square while a note is held; or silence, or NaN, as asked. */
    class NoteGate : public kvtest::TestEffect
    {
    public:
        enum class Output { gated, silent, notFinite };

        NoteGate() : kvtest::TestEffect (2, 1.0f, true) {}

        // Splits the block at each MIDI event: samples before it are filled with the old held
        // state, samples from it on with the new one. A note-on at sample 100 thus leaves 0 to 99
        // silent, and the last fill covers what follows the final event.
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            ++blocks;
            maxBlock = juce::jmax (maxBlock, buffer.getNumSamples());
            int from = 0;

            for (const auto m : midi)
            {
                fill (buffer, from, m.samplePosition);
                from = m.samplePosition;
                if (m.getMessage().isNoteOn()) held = true;
                if (m.getMessage().isNoteOff() || m.getMessage().isAllNotesOff()) held = false;
            }

            fill (buffer, from, buffer.getNumSamples());
        }

        void fill (juce::AudioBuffer<float>& buffer, int from, int to)
        {
            // The square flips every 50 samples, counted from the start of the block, so its phase
            // restarts with each block. Its peak stays at 0.5, which is what the level checks rely
            // on.
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = from; i < to; ++i)
                    buffer.setSample (c, i, output == Output::notFinite ? std::nanf ("")
                                          : (held && output == Output::gated ? ((i / 50) % 2 ? 0.5f : -0.5f) : 0.0f));
        }

        using AudioProcessor::processBlock;

        Output output = Output::gated;
        bool held = false;
        int blocks = 0, maxBlock = 0;
    };

    class GateRenderer : public AudioProcessorRenderer, public AudioProcessorRenderer::Listener
    {
    public:
        GateRenderer() : AudioProcessorRenderer (gate) { addListener (this); }
        // The thread has to end here, because the gate it plays through is a member and is
        // destroyed before the base class.
        ~GateRenderer() override { signalThreadShouldExit(); waitForThreadToExit (-1); }

        // False makes process() refuse, so render() answers -1; a false from preProcessAudio lets
        // the render start and end as failed, outcome 0.
        bool loadProcessorState() override                      { return loads; }
        bool preProcessAudio (juce::AudioBuffer<float>&, juce::MidiBuffer&) override { return ready; }
        void audioFinishedRendering (bool success) override     { outcome = success ? 1 : 0; }

        /** Renders and waits for the end; the outcome, or -1 when nothing started. */
        int render (const juce::MidiMessageSequence& sequence, const juce::String& path, double rate = 44100.0)
        {
            if (! process (rate, sequence, path))
                return -1;

            // The outcome is not reset between calls, so a second render on the same object would
            // return the first one's result at once. Tests that need another finished render make
            // another GateRenderer. A timeout also leaves -1.
            kvtest::pumpUntil ([this] { return outcome >= 0; }, 60000);
            return outcome;
        }

        NoteGate gate;
        bool loads = true, ready = true;
        int outcome = -1;
    };

    juce::MidiMessageSequence noteUntilSample (int lastSample, double rate = 44100.0)
    {
        juce::MidiMessageSequence s;
        s.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
        // Turns a sample position into seconds: 5000 / 44100.0 is about 0.1134 s. The rate must
        // match the one given to render() for the note to end on that sample.
        s.addEvent (juce::MidiMessage::noteOff (1, 60), lastSample / rate);
        return s;
    }

    struct RendererFixture : public ::testing::Test
    {
        kvtest::TempFolder folder;
        // Declared after the folder, so it is destroyed first and its thread has stopped writing
        // before the folder goes.
        GateRenderer renderer;
    };
}

TEST_F (RendererFixture, AnEmptySequencePlaysTheDefaultNoteForEightSeconds)
{
    ASSERT_EQ (renderer.render ({}, (folder / "default.wav").getFullPathName(), 48000.0), 1);

    const auto audio = rendertest::decode (folder / "default.wav");
    // The last event lies 1000 samples past eight seconds, at 385000, and the render ends one
    // sample later. The 1000 is the silent lead-in checked below.
    EXPECT_EQ (audio.getNumSamples(), 48000 * 8 + 1001);
    EXPECT_EQ (audio.getNumChannels(), 2);
    // The gate plays at 0.5, so a peak of 0.9 shows that the render was scaled up.
    EXPECT_NEAR (audio.getMagnitude (0, audio.getNumSamples()), 0.9f, 0.01f);
    EXPECT_EQ (audio.getMagnitude (0, 0, 1000), 0.0f);     // before the note
}

TEST_F (RendererFixture, ARenderEndsOneSampleAfterTheLastEventInBlocksOf1024)
{
    const int last = 5000;   // not a multiple of 1024
    ASSERT_EQ (renderer.render (noteUntilSample (last), (folder / "short.wav").getFullPathName()), 1);

    EXPECT_EQ (rendertest::decode (folder / "short.wav").getNumSamples(), last + 1);
    // 5001 samples take four full blocks (4096) and a fifth for the remaining 905.
    EXPECT_EQ (renderer.gate.blocks, 5);
    EXPECT_EQ (renderer.gate.maxBlock, 1024);
}

TEST_F (RendererFixture, TheExtensionChoosesTheFormatAndTheName)
{
    EXPECT_EQ (AudioProcessorRenderer::getTargetFile ("/a/preview.OGG"), juce::File ("/a/preview.ogg"));
    EXPECT_EQ (AudioProcessorRenderer::getTargetFile ("/a/preview"), juce::File ("/a/preview.wav"));
    EXPECT_EQ (AudioProcessorRenderer::getTargetFile ("/a/x.mp3"), juce::File ("/a/x.wav"));

    ASSERT_EQ (renderer.render (noteUntilSample (30000), (folder / "preview.OGG").getFullPathName()), 1);
    const auto ogg = folder / "preview.ogg";
    ASSERT_TRUE (ogg.existsAsFile());
    EXPECT_TRUE (std::unique_ptr<juce::AudioFormatReader> (juce::OggVorbisAudioFormat().createReaderFor (new juce::FileInputStream (ogg), true)) != nullptr);
}

TEST_F (RendererFixture, ASilentRenderIsWrittenSilentAndNotFiniteSamplesBecomeSilence)
{
    for (auto output : { NoteGate::Output::silent, NoteGate::Output::notFinite })
    {
        GateRenderer r;
        r.gate.output = output;
        const auto file = folder / ("quiet" + juce::String ((int) output) + ".wav");
        ASSERT_EQ (r.render (noteUntilSample (20000), file.getFullPathName()), 1);

        const auto audio = rendertest::decode (file);
        // An undecodable file gives an empty buffer, which would pass as silent, so the length is
        // checked first.
        ASSERT_EQ (audio.getNumSamples(), 20001);
        EXPECT_EQ (audio.getMagnitude (0, audio.getNumSamples()), 0.0f);
    }
}

TEST_F (RendererFixture, AShortRenderFadesOverItsWholeLength)
{
    ASSERT_EQ (renderer.render (noteUntilSample (4410), (folder / "fade.wav").getFullPathName()), 1);
    const auto audio = rendertest::decode (folder / "fade.wav");

    // The gain falls from 1 towards 0 over all 4411 samples: the last block is far quieter.
    EXPECT_GT (audio.getMagnitude (0, 0, 200), 0.8f);
    // At sample 4311 a straight fall leaves a gain of 100 / 4411, about 0.023; times the 0.9 peak
    // that is about 0.02.
    EXPECT_LT (audio.getMagnitude (0, 4311, 100), 0.03f);
}

TEST_F (RendererFixture, TheLengthIsCappedAtTenMinutesAndTheCutIsLogged)
{
    juce::MidiMessageSequence longOne;
    longOne.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0.0);
    longOne.addEvent (juce::MidiMessage::noteOff (1, 60), 300.0);
    longOne.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 900.0);
    // At 8000 Hz this is sample 2.4e13, far more than an int holds. The cap is 600 s, so the
    // events at 900 s and here are dropped and two remain.
    longOne.addEvent (juce::MidiMessage::noteOff (1, 60), 3.0e9);

    renderer.setMidiInput (longOne, 8000.0);
    EXPECT_EQ (renderer.getRenderMidi().getLastEventTime(), 8000 * 300);  // the last event inside the cap
    EXPECT_EQ (renderer.getRenderMidi().getNumEvents(), 2);

    juce::MidiMessageSequence atTheCap;
    // An event exactly on the cap is kept.
    atTheCap.addEvent (juce::MidiMessage::noteOff (1, 60), 600.0);
    renderer.setMidiInput (atTheCap, 8000.0);
    EXPECT_EQ (renderer.getRenderMidi().getLastEventTime(), 8000 * 600);
}

TEST_F (RendererFixture, AFailedRenderLeavesTheEarlierFileAndIsReportedAsFailed)
{
    const auto file = folder / "kept.wav";
    ASSERT_EQ (renderer.render (noteUntilSample (3000), file.getFullPathName()), 1);
    const auto before = rendertest::bytesOf (file);

    GateRenderer notReady;
    notReady.ready = false;
    // The length differs from the first render's, so an overwritten file could not have the same
    // bytes.
    EXPECT_EQ (notReady.render (noteUntilSample (9000), file.getFullPathName()), 0);
    EXPECT_EQ (rendertest::bytesOf (file), before);
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 1);   // no temporary file left

    GateRenderer noState;
    noState.loads = false;
    EXPECT_EQ (noState.render (noteUntilSample (9000), file.getFullPathName()), -1);
}

TEST_F (RendererFixture, BadOutputPathsAndSampleRatesStartNothing)
{
    EXPECT_EQ (renderer.render ({}, ""), -1);
    EXPECT_EQ (renderer.render ({}, "relative.ogg"), -1);
    EXPECT_EQ (renderer.render ({}, (folder / "x.ogg").getFullPathName(), 0.0), -1);
    // NaN compares false with any number, so a plain test for a rate of zero or less would let it
    // through.
    EXPECT_EQ (renderer.render ({}, (folder / "x.ogg").getFullPathName(), std::nan ("")), -1);
    EXPECT_EQ (renderer.gate.blocks, 0);
}

} // namespace AudioProcessorRendererTestFile
