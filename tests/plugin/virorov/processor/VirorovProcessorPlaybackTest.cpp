// The sampler processor offline, as a host drives it: the built-in instrument at the first
// preparation, pitch through the effect chain, the audio thread's rules (no allocation,
// cleared output without a preset, presets replaced while audio runs), and what playing may
// and may not change.

#include <gtest/gtest.h>

#include "support/plugin/ProcessorFixture.h"
#include "plugin/host/FXTree.h"
#include "plugin/host/KorvanthellPluginFormat.h"
#include "plugin/ui/editor/VirorovMainEditor.h"
#include "plugin/virorov/voice/RenderVoice.h"
#include "support/CountingAllocator.h"

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace VirorovProcessorPlaybackTestFile
{

using namespace proc;

namespace
{
    double measuredHz (const juce::AudioBuffer<float>& out, double fromSeconds, double toSeconds)
    {
        return tone::frequencyOf (out, 0, (int) (fromSeconds * rate), (int) (toSeconds * rate), rate);
    }

    juce::MidiBuffer heldNote (int note, double seconds)
    {
        juce::MidiBuffer events;
        sampler::noteOn (events, 0, note);
        sampler::noteOff (events, (int) (seconds * rate), note);
        return events;
    }

    /** Counts host notifications and notes whether any came off the message thread. */
    struct HostListener : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override
        {
            ++changes;

            if (! juce::MessageManager::existsAndIsCurrentThread())
                offMessageThread = true;
        }

        std::atomic<int> changes { 0 };
        std::atomic<bool> offMessageThread { false };
    };
}

TEST (VirorovProcessor, WithoutStateItHoldsTheBuiltInInstrumentFromTheStartAndPlaysInTune)
{
    Sandbox sandbox;
    Processor processor (false);
    ASSERT_NE (processor.getSound(), nullptr);
    ASSERT_NE (processor.getActivePreset(), nullptr);
    EXPECT_EQ (processor.getActivePreset()->getName(), "First Synth");
    EXPECT_EQ (processor.getSoundFile(), juce::File());

    // The first preparation keeps it.
    auto* built = processor.getSound();
    prepare (processor);
    EXPECT_EQ (processor.getSound(), built);

    for (const int note : { 57, 69, 76 })
    {
        const auto out = render (processor, (int) (1.2 * rate), heldNote (note, 1.0));
        const auto expected = 440.0 * std::pow (2.0, (note - 69) / 12.0);

        EXPECT_GT (tone::rms (out, 0, (int) (0.2 * rate), (int) (0.8 * rate)), 0.05) << note;
        EXPECT_NEAR (tone::semitones (measuredHz (out, 0.2, 0.8), expected), 0.0, 0.03) << note;
    }

    // A second preparation keeps the instrument.
    auto* first = processor.getSound();
    prepare (processor, 48000.0, 256);
    EXPECT_EQ (processor.getSound(), first);
}

// A held note of the built-in instrument keeps its level through its loop turns, whatever
// key plays it (the turns come sooner or later with the pitch) and at a playback rate whose
// crossfade, counted in the voice's frames, is longer than the tone before the loop.
TEST (VirorovProcessor, AHeldNoteOfTheBuiltInInstrumentHasNoHoleAtItsLoopTurns)
{
    Sandbox sandbox;

    for (const double playbackRate : { 44100.0, 96000.0 })
    {
        for (const int note : { 69, 57, 81 })
        {
            SCOPED_TRACE ("note " + std::to_string (note) + " at " + std::to_string ((int) playbackRate) + " Hz");
            Processor processor (false);
            prepare (processor, playbackRate);

            // The tone's frames read per frame played; its loop begins half a second in and
            // lasts a second (44100 frames each): three turns and a little more.
            const auto speed = std::pow (2.0, (note - 69) / 12.0) * 44100.0 / playbackRate;
            const auto frames = (int) ((0.5 + 3.0) * 44100.0 / speed) + (int) (0.05 * playbackRate);

            juce::MidiBuffer events;
            sampler::noteOn (events, 0, note);
            const auto out = render (processor, frames, events);

            const auto window = (int) (0.01 * playbackRate);
            const auto attack = (int) (0.2 * playbackRate);
            const auto held = tone::rms (out, 0, attack, frames);
            ASSERT_GT (held, 0.05);

            double lowest = held;
            int lowestAt = 0;

            for (int from = attack; from + window <= frames; from += window)
            {
                const auto level = tone::rms (out, 0, from, from + window);

                if (level < lowest)
                {
                    lowest = level;
                    lowestAt = from;
                }
            }

            EXPECT_GT (juce::Decibels::gainToDecibels (lowest / held), -3.0)
                << "at " << (double) lowestAt / playbackRate << " s";
        }
    }
}

TEST (VirorovProcessor, NotesPassThePresetsEffectChainInTune)
{
    Sandbox sandbox;
    const auto file = writeInstrument (sandbox.instruments.getChildFile ("Sine/Sine.sound"), { "Plain" });
    Processor processor (false);
    ASSERT_TRUE (processor.loadSound (file));
    prepare (processor);

    // The default chain of a new preset: a delay and a reverb, both bypassed.
    auto* delay = processor.getGraph().getProcessorForNode (1);
    auto* reverb = processor.getGraph().getProcessorForNode (2);
    ASSERT_NE (delay, nullptr);
    ASSERT_NE (reverb, nullptr);
    EXPECT_EQ (delay->getName(), "Delay");
    EXPECT_EQ (reverb->getName(), "Reverb");
    EXPECT_TRUE (FX::getBypassed (processor.getFxChainTree().getChild (0)));
    EXPECT_TRUE (FX::getBypassed (processor.getFxChainTree().getChild (1)));

    const auto dry = render (processor, (int) (1.5 * rate), heldNote (69, 0.5));
    EXPECT_NEAR (tone::semitones (measuredHz (dry, 0.1, 0.45), 441.0), 0.0, 0.03);
    EXPECT_LT (tone::rms (dry, 0, (int) (1.0 * rate), (int) (1.5 * rate)), 1.0e-4);

    // With the reverb switched on, the note keeps its pitch and rings on after its release.
    auto slot = processor.getFxChainTree().getChild (1);
    FX::setBypassed (slot, false);
    settle (processor);

    const auto wet = render (processor, (int) (1.5 * rate), heldNote (69, 0.5));
    EXPECT_NEAR (tone::semitones (measuredHz (wet, 0.1, 0.45), 441.0), 0.0, 0.05);
    EXPECT_GT (tone::rms (wet, 0, (int) (1.0 * rate), (int) (1.5 * rate)), 1.0e-3);

    // The preset's own switch takes the whole chain out again.
    processor.getActivePreset()->getParams().setParamValue<bool> (Preset::fxBypassed, true);
    EXPECT_TRUE (processor.isFxGraphBypassed());
    const auto bypassed = render (processor, (int) (1.5 * rate), heldNote (69, 0.5));
    EXPECT_LT (tone::rms (bypassed, 0, (int) (1.0 * rate), (int) (1.5 * rate)), 1.0e-4);
}

// While the sound or the chain is being changed, nothing of them may be touched: whatever the
// host left in its buffer is cleared, and no note is played.
TEST (VirorovProcessor, WhileSuspendedTheOutputIsCleared)
{
    Sandbox sandbox;
    Processor processor (false);
    prepare (processor);
    processor.suspendProcessing (true);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.7f, blockSize);

    processor.processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
}

class ProcessBlockAllocation : public testing::TestWithParam<bool> {};

TEST_P (ProcessBlockAllocation, ChordsWheelsAndReleasesAllocateNothing)
{
    const auto preserveSampleLength = GetParam();
    Sandbox sandbox;
    const auto file = writeInstrument (sandbox.instruments.getChildFile ("Sine/Sine.sound"), { "Plain" });
    Processor processor (false);
    ASSERT_TRUE (processor.loadSound (file));
    processor.getActivePreset()->getParams().setParamValue<bool> (Preset::preserveSampleLength, preserveSampleLength);
    processor.getActivePreset()->setParameterRouted (Preset::filterCutoff, Preset::ModWheel, true);
    prepare (processor);
    EXPECT_EQ (processor.getSynth().getNoteVoice (15)->getRenderVoice (9)->hasZtxInstance(), preserveSampleLength);

    // A 16-note chord, the mod wheel and the pitch wheel, then the release.
    juce::MidiBuffer events;

    for (int i = 0; i < 16; ++i)
        sampler::noteOn (events, i * 7, 48 + i * 2, 0.8f);

    for (int i = 0; i < 20; ++i)
    {
        events.addEvent (juce::MidiMessage::controllerEvent (1, 1, i * 6), 2000 + i * 300);
        events.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + i * 200), 2100 + i * 300);
    }

    for (int i = 0; i < 16; ++i)
        sampler::noteOff (events, 12000 + i * 50, 48 + i * 2);

    HostRender warmUp (processor, 20000, events);
    warmUp.run();

    HostRender measured (processor, 20000, events);
    size_t allocations = 0;
    {
        kvtest::AllocationCounter counter;
        processor.setCurrentModWheelValue (0.5f);
        measured.run();
        allocations = counter.count();
    }

    EXPECT_EQ (allocations, 0u);
    EXPECT_GT (measured.out.getMagnitude (0, 0, 12000), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (VirorovProcessor, ProcessBlockAllocation, testing::Values (false, true));

TEST (VirorovProcessor, PresetsReplacedWhileAudioRunsAreReleasedOnTheMessageThread)
{
    Sandbox sandbox;
    const auto file = writeInstrument (sandbox.instruments.getChildFile ("Two/Two.sound"), { "A", "B" });
    Processor processor (false);
    ASSERT_TRUE (processor.loadSound (file));
    prepare (processor);

    // A block in progress holds the preset it started with.
    auto held = processor.getActivePreset();
    std::weak_ptr<Preset> watched = held;
    ASSERT_TRUE (processor.setActivePreset (1));
    EXPECT_EQ (processor.getActivePreset()->getName(), "B");

    // The block ends on the audio thread: its release is not the last one.
    std::thread audio ([&held] { held.reset(); });
    audio.join();
    EXPECT_FALSE (watched.expired());

    // The message thread lets it go shortly after.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return watched.expired(); }));
}

TEST (VirorovProcessor, PresetsCanBeReplacedWhileAnAudioThreadPlays)
{
    Sandbox sandbox;
    const auto file = writeInstrument (sandbox.instruments.getChildFile ("Two/Two.sound"), { "A", "B" });
    Processor processor (false);
    ASSERT_TRUE (processor.loadSound (file));
    prepare (processor);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<float> loudest { 0.0f };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        int n = 0;

        while (! stop.load())
        {
            midi.clear();

            if (n % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + (n / 8) % 12, 0.9f), 0);
            else if (n % 8 == 5)
                midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

            {
                const juce::ScopedLock sl (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            loudest.store (std::max (loudest.load(), buffer.getMagnitude (0, blockSize)));
            ++n;
            ++blocks;
        }
    });

    for (int i = 0; i < 60; ++i)
    {
        if (i % 15 == 14)
            processor.addNewPresetAndSetToActive ("New " + juce::String (i), true);
        else
            processor.setActivePreset (i % 2);

        kvtest::pumpFor (2);
    }

    kvtest::pumpUntil ([&] { return blocks.load() > 100; });
    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), 100);
    EXPECT_GT (loudest.load(), 0.01f);
    EXPECT_EQ (processor.getSound()->getNumPresets(), 2 + 4);
}

TEST (VirorovProcessor, PlayingNeverChangesThePresetAndTheWheelOnlyTellsTheHost)
{
    Sandbox sandbox;
    const auto file = writeInstrument (sandbox.instruments.getChildFile ("Sine/Sine.sound"), { "Plain" });
    Processor processor (false);
    ASSERT_TRUE (processor.loadSound (file));
    prepare (processor);

    auto preset = processor.getActivePreset();
    preset->setParameterRouted (Preset::filterCutoff, Preset::ModWheel, true);
    preset->setParameterRouted (Preset::spread, Preset::ModWheel, true);
    preset->setParameterRouted (Preset::filterResonance, Preset::LFO2, true);
    preset->setParameterRouted (Preset::crossfadeAmount, Preset::ModWheel, true);
    const auto before = xmlOf (preset);

    HostListener listener;
    processor.addListener (&listener);

    juce::MidiBuffer events;
    sampler::noteOn (events, 0, 64);
    sampler::noteOn (events, 100, 67);

    for (int i = 0; i < 10; ++i)
        events.addEvent (juce::MidiMessage::controllerEvent (1, 1, 20 + i * 10), 1000 + i * 2000);

    processor.setCurrentModWheelValue (0.9f);
    render (processor, (int) rate, events);

    EXPECT_EQ (xmlOf (processor.getActivePreset()), before);
    EXPECT_NEAR (processor.getCurrentModWheelValue(), 110.0f / 128.0f, 1.0e-6f);

    // The host hears of it later, on the message thread.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return listener.changes.load() > 0; }));
    EXPECT_FALSE (listener.offMessageThread.load());
    processor.removeListener (&listener);
}

TEST (VirorovProcessor, ThePlayheadFollowsTheShownRegionWhileItSounds)
{
    Sandbox sandbox;
    const auto file = writeInstrument (sandbox.instruments.getChildFile ("Sine/Sine.sound"), { "Plain" });
    Processor processor (false);
    ASSERT_TRUE (processor.loadSound (file));
    prepare (processor);

    EXPECT_EQ (processor.getDisplayedPlaybackPosition(), -1.0f);
    ASSERT_NE (processor.getDisplayedRegion(), nullptr);

    juce::MidiBuffer on;
    sampler::noteOn (on, 0, 69);
    render (processor, (int) (0.25 * rate), on);
    const auto early = processor.getDisplayedPlaybackPosition();
    render (processor, (int) (0.25 * rate));
    const auto later = processor.getDisplayedPlaybackPosition();

    EXPECT_GT (early, 0.2f);
    EXPECT_GT (later, early);
    EXPECT_LT (later, 1.0f);

    juce::MidiBuffer off;
    sampler::noteOff (off, 0, 69);
    render (processor, (int) (1.0 * rate), off);
    EXPECT_EQ (processor.getDisplayedPlaybackPosition(), -1.0f);
}

TEST (VirorovProcessor, TheBuiltInFormatMakesASamplerThatPlays)
{
    Sandbox sandbox;
    juce::String error;
    auto instance = PluginsManager::getInstance()->getFormatManager()
                        .createPluginInstance (Processor::getPluginDescription(), rate, blockSize, error);
    auto* sampler = dynamic_cast<Processor*> (instance.get());
    ASSERT_NE (sampler, nullptr) << error;

    EXPECT_EQ (sampler->getPreviewRenderer(), nullptr);
    EXPECT_EQ (sampler->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (sampler->getTotalNumInputChannels(), 0);
    settle (*sampler);

    const auto out = render (*sampler, (int) (0.5 * rate), heldNote (69, 0.4));
    EXPECT_NEAR (tone::semitones (measuredHz (out, 0.1, 0.35), 440.0), 0.0, 0.03);

    juce::PluginDescription described;
    sampler->fillInPluginDescription (described);
    EXPECT_TRUE (described.isDuplicateOf (KorvanthellPluginFormat::getSamplerDescription()));
    EXPECT_EQ (described.descriptiveName, "Standard Korvanthell Virorov Instrument");
}

TEST (VirorovProcessor, ItsEditorIsTheSamplerEditor)
{
    Sandbox sandbox;
    Processor processor (true);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (dynamic_cast<KVVirorov::VirorovMainEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getName(), "VirorovMainEditor");
    EXPECT_TRUE (processor.hasEditor());
}

} // namespace VirorovProcessorPlaybackTestFile
