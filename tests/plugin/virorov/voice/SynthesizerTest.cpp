// The legato synthesiser and its note voices, played offline: voice choice and stealing,
// monophonic return, legato, portamento, modulation kept in the voices, and no allocation
// while rendering.

#include <gtest/gtest.h>

#include "support/plugin/SamplerFixture.h"
#include "support/CountingAllocator.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SynthesizerTestFile
{

using namespace sampler;

namespace
{
    constexpr double rate = 44100.0;
    constexpr double sampleHz = 441.0;

    // Two seconds of the sample, so that held and returning notes never run out of it.
    constexpr int sampleFrames = 2 * (int) rate;

    // Equal temperament counted from key 69, where the sample sounds at its own 441 Hz: key 76
    // gives 441 * 2^(7/12), about 660.7 Hz, and key 81 gives 882 Hz. The divisor has to stay 12.0,
    // since an integer division would drop the part of an octave.
    double hz (int note) { return sampleHz * std::pow (2.0, (note - 69) / 12.0); }

    // Measures the first channel between two times in seconds. The window has to lie inside one
    // note, because a key change within it would give a frequency that belongs to neither key.
    double pitchAt (const juce::AudioBuffer<float>& out, double from, double to)
    {
        return tone::frequencyOf (out, 0, (int) (from * rate), (int) (to * rate), rate);
    }

    // One entry for each sounding voice, so a key that sounds in two voices appears twice. Sorting
    // makes the result independent of which voice took which key, and tests can compare it with a
    // plain ascending list.
    std::vector<int> playingNotes (KVVirorov::SynthesizerWithLegatoDetection& synth)
    {
        std::vector<int> notes;

        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (synth.getNoteVoice (i)->isCurrentlyRendering())
                notes.push_back (synth.getNoteVoice (i)->getCurrentlyPlayingNote());

        std::sort (notes.begin(), notes.end());
        return notes;
    }
}

TEST (Synthesizer, MonophonicReturnsToTheHeldKeyWhenTheLastIsReleased)
{
    Instrument inst (sampleFrames);
    inst.presetParams().setParamValue<bool> (Preset::polyphony, false);

    // The renderer refers to the preset inside inst, so inst is declared first and outlives it.
    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    noteOn (events, (int) (0.3 * rate), 76);
    noteOff (events, (int) (0.6 * rate), 76);
    const auto out = renderer.render ((int) (0.9 * rate), events);

    // The three windows follow the key changes at 0, 0.3 and 0.6 s and start 50 ms after each, so
    // that no change falls inside a measurement. The tolerance is 3 cents.
    EXPECT_NEAR (tone::semitones (pitchAt (out, 0.05, 0.28), hz (69)), 0.0, 0.03);
    EXPECT_NEAR (tone::semitones (pitchAt (out, 0.35, 0.58), hz (76)), 0.0, 0.03);
    EXPECT_NEAR (tone::semitones (pitchAt (out, 0.65, 0.88), hz (69)), 0.0, 0.03);
    // In monophonic mode the note is looked for in voice 0, whereas the polyphonic tests below
    // find their first note in voice 15.
    EXPECT_EQ (renderer.synth.getNoteVoice (0)->getCurrentlyPlayingNote(), 69);

    // Releasing the last key leaves silence: nothing is replayed.
    juce::MidiBuffer release;
    noteOff (release, 0, 69);
    // The same renderer carries on with its voices and held keys, which is why a release at frame
    // 0 of this call can end a note begun in the previous one.
    const auto after = renderer.render ((int) (0.5 * rate), release);
    // Measured from 0.3 s after the release, to leave the note's fade time to finish.
    EXPECT_LT (tone::rms (after, 0, (int) (0.3 * rate), (int) (0.5 * rate)), 1.0e-4);
    // A released key stays listed for about a tenth of a second; this render lasts 0.5 s, so the
    // entry has expired by now.
    EXPECT_EQ (renderer.synth.getNumHeldNotes(), 0);
}

TEST (Synthesizer, MonophonicReleaseOfAnEarlierKeyReplaysNothing)
{
    Instrument inst (sampleFrames);
    inst.presetParams().setParamValue<bool> (Preset::polyphony, false);

    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    noteOn (events, (int) (0.2 * rate), 76);
    // The key let go is the silent, earlier one. Key 76 is still down and has to go on sounding
    // undisturbed.
    noteOff (events, (int) (0.4 * rate), 69);
    const auto out = renderer.render ((int) (0.7 * rate), events);

    EXPECT_NEAR (tone::semitones (pitchAt (out, 0.45, 0.68), hz (76)), 0.0, 0.03);
}

TEST (Synthesizer, LegatoContinuesTheSoundingNoteWithoutRestartingIt)
{
    Instrument inst (sampleFrames);
    inst.presetParams().setParamValue<bool> (Preset::polyphony, false);
    inst.presetParams().setParamValue<bool> (Preset::legato, true);
    // The attack must outlast the 0.25 s between the notes, so that the level is still rising when
    // the second arrives. With a straight rise it is at 0.40 to 0.46 in the earlier window and
    // 0.54 to 0.60 in the later one; an attack begun afresh would only be at 0.04 to 0.10 there.
    inst.preset->getRegion (0)->getParams().setParamValue<float> (Region::attackTime_sec, 0.5f);

    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    noteOn (events, (int) (0.25 * rate), 76);
    const auto out = renderer.render ((int) (0.6 * rate), events);

    // The attack goes on rising through the second note instead of starting again from 0.
    const auto justAfter = tone::rms (out, 0, (int) (0.27 * rate), (int) (0.3 * rate));
    const auto before = tone::rms (out, 0, (int) (0.2 * rate), (int) (0.23 * rate));
    EXPECT_GT (justAfter, before);
    EXPECT_NEAR (tone::semitones (pitchAt (out, 0.3, 0.58), hz (76)), 0.0, 0.03);
}

TEST (Synthesizer, PortamentoGlidesFromTheHeldKeyToTheNewOne)
{
    Instrument inst (sampleFrames);
    inst.presetParams().setParamValue<bool> (Preset::portamento, true);
    inst.presetParams().setParamValue<float> (Preset::portamentoAttackTime, 0.3f);   // normalised 0.51: a glide of 0.1 s

    // 81 comes while 69 is held (legato): it glides from 69. The first note's release
    // is over before the pitch is measured.
    Renderer renderer (*inst.preset);
    juce::MidiBuffer both;
    noteOn (both, 0, 69);
    noteOn (both, 100, 81);
    noteOff (both, 200, 69);
    const auto glide = renderer.render ((int) (0.6 * rate), both);
    // Portamento is tested polyphonically here: the second note has a voice of its own, 14, next
    // to the first note's 15. If another voice took it, the pitches below would not be those of
    // the glide.
    ASSERT_EQ (renderer.synth.getNoteVoice (14)->getCurrentlyPlayingNote(), 81);

    // Early in the glide the pitch lies between the keys; later it has arrived.
    const auto early = tone::semitones (pitchAt (glide, 0.15, 0.2), hz (69));
    // Semitones above key 69: near 0 the glide would not have begun, and near 12 the note would
    // have jumped straight to 81.
    EXPECT_GT (early, 0.5);
    EXPECT_LT (early, 11.5);
    EXPECT_NEAR (tone::semitones (pitchAt (glide, 0.45, 0.58), hz (81)), 0.0, 0.05);
}

TEST (Synthesizer, APolyphonicNoteWithoutPortamentoStartsAtItsOwnPitch)
{
    Instrument inst (sampleFrames);
    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    noteOff (events, 2000, 69);
    // Only 100 frames after the release, so key 69 is still in the list of held notes, where
    // released keys linger. Without portamento that must not make the new note glide.
    noteOn (events, 2100, 81);
    const auto out = renderer.render ((int) (0.4 * rate), events);

    EXPECT_NEAR (tone::semitones (pitchAt (out, 0.2, 0.38), hz (81)), 0.0, 0.03);
}

TEST (Synthesizer, HeldNotesKeepReleasedKeysForATenthOfASecond)
{
    Instrument inst (sampleFrames);
    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 60);
    noteOn (events, 10, 60);     // pressed twice: one entry
    noteOff (events, 100, 60);
    renderer.render (512, events);
    ASSERT_EQ (renderer.synth.getNumHeldNotes(), 1);
    // About 400 frames have passed since the release, far fewer than the 4410 of a tenth of a
    // second, so the countdown is still running.
    EXPECT_GT (renderer.synth.getHeldNote (0).releaseCountdown, 0);

    // 0.12 s is 5292 frames, enough to run the countdown out without any further event.
    renderer.render ((int) (0.12 * rate));
    EXPECT_EQ (renderer.synth.getNumHeldNotes(), 0);
}

TEST (Synthesizer, SeventeenNotesStealTheOldestUnprotectedVoice)
{
    Instrument inst (sampleFrames);
    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;

    // Starting the notes 10 frames apart gives them a clear order of age, with 40 the oldest and
    // 55 the newest. The last starts at frame 150, well inside the first render.
    for (int i = 0; i < 16; ++i)
        noteOn (events, i * 10, 40 + i);

    renderer.render (1024, events);
    EXPECT_EQ (playingNotes (renderer.synth).size(), 16u);

    // The lowest and the highest key are protected: the oldest other one (41) goes.
    juce::MidiBuffer seventeenth;
    noteOn (seventeenth, 0, 70);
    renderer.render (1024, seventeenth);

    // Sixteen keys again: 40, the fourteen from 42 to 55, and 70. Listed in ascending order, as
    // playingNotes returns them.
    std::vector<int> expected { 40 };

    for (int note = 42; note <= 55; ++note)
        expected.push_back (note);

    expected.push_back (70);
    EXPECT_EQ (playingNotes (renderer.synth), expected);
}

TEST (Synthesizer, ElevenRegionsOnOneKeySoundTheFirstTen)
{
    Instrument inst (sampleFrames);
    // A preset built by hand, so that it holds just these eleven regions. It uses the sound and
    // sample of inst, which therefore has to outlive it.
    auto preset = std::make_unique<Preset> (inst.sound);

    for (int i = 0; i < 11; ++i)
        preset->addRegion (regionFor (inst.sample, 69));

    Renderer renderer (*preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    renderer.render (512, events);

    // The first polyphonic note lands in the last voice, number 15.
    auto* voice = renderer.synth.getNoteVoice (15);
    int active = 0;

    for (int i = 0; i < KVVirorov::NoteVoice::maxRegions; ++i)
        if (voice->getRenderVoice (i)->isVoiceActive())
            ++active;

    // Counting the active render voices and the note's region list separately shows that both stop
    // at ten. The first entry is region 0, so it is the region added last that is left out.
    EXPECT_EQ (active, 10);
    EXPECT_EQ (voice->getRegions().size(), 10);
    EXPECT_EQ (voice->getRegions().getFirst(), preset->getRegion (0));
}

TEST (Synthesizer, NotesWithoutAPresetOrARegionStartNothing)
{
    Instrument inst (sampleFrames);
    Renderer renderer (*inst.preset);
    juce::AudioBuffer<float> out (2, 512);
    out.clear();
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    // Calls the synthesiser directly, because the Renderer passes on the preset it was made with
    // and this case needs none.
    renderer.synth.renderNextBlock (out, events, 0, 512, nullptr);
    EXPECT_TRUE (playingNotes (renderer.synth).empty());
    EXPECT_EQ (renderer.synth.getNumHeldNotes(), 0);

    // A key no region covers is still held, and the view stays where it was.
    inst.preset->getRegion (0)->getParams().setParamValue<uchar> (Region::keyHigh, 80);
    juce::MidiBuffer high;
    noteOn (high, 0, 100);
    renderer.render (512, high);
    EXPECT_TRUE (playingNotes (renderer.synth).empty());
    // The count is 1 for key 100 alone: key 69, played without a preset, was not recorded.
    EXPECT_EQ (renderer.synth.getNumHeldNotes(), 1);
    EXPECT_EQ (renderer.synth.getTrackedRegionIndex(), -1);
}

TEST (Synthesizer, PlayingLeavesThePresetAsItWas)
{
    Instrument inst (sampleFrames);
    auto& p = inst.presetParams();
    inst.preset->addRegion (regionFor (inst.sample, 72, 70, 127));
    inst.preset->setParameterRouted (Preset::filterCutoff, Preset::LFO1, true);
    inst.preset->setParameterRouted (Preset::filterResonance, Preset::Velocity, true);
    inst.preset->setParameterRouted (Preset::spread, Preset::ModWheel, true);
    inst.preset->setParameterRouted (Preset::pitch, Preset::LFO2, true);
    p.setParamValue<float> (Preset::lfo1LowDepth, 1.0f);
    p.setParamValue<int> (Preset::filterMode, 1);
    // Sorting may change the order of the regions, so it comes before the snapshot. The comparison
    // then covers only what playing does.
    inst.preset->sortRegionsByRootNote();
    const auto before = xmlOf (*inst.preset);

    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 60, 0.3f);
    events.addEvent (juce::MidiMessage::controllerEvent (1, 1, 100), 2000);
    events.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 3000);
    noteOn (events, 4000, 75, 0.9f);
    noteOff (events, 20000, 60);
    renderer.render ((int) (0.8 * rate), events);
    // The wheel value is a static member and outlives this test. It goes back to 8192, the MIDI
    // centre, or later tests would start with a bent pitch.
    KVVirorov::Preset::pitchWheelValue = 8192;

    EXPECT_EQ (xmlOf (*inst.preset), before);

    // The waveform view is told which region played, without writing it into the preset.
    EXPECT_EQ (renderer.synth.getTrackedRegionIndex(), 1);
    EXPECT_EQ (p.getParamValue<int> (Preset::selectedWaveformIndex), 0);

    bool moved = false;
    // The controller value 100 is divided by 128, giving 0.78125. This reading reports the
    // movement but leaves the flag set, so the first consumeModWheelChanged below still returns
    // true and clears it for the second.
    EXPECT_FLOAT_EQ (renderer.synth.getModWheelValue (moved), 100.0f / 128.0f);
    EXPECT_TRUE (moved);
    EXPECT_TRUE (renderer.synth.consumeModWheelChanged());
    EXPECT_FALSE (renderer.synth.consumeModWheelChanged());
}

TEST (Synthesizer, AVelocityRoutedParameterFollowsEachNotesOwnVelocity)
{
    Instrument inst (sampleFrames);
    inst.preset->setParameterRouted (Preset::volume, Preset::Velocity, true);
    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69, 0.5f);
    // The expected level is 0.25 * 0.5 = 0.125 of the sine's RMS of 0.354, about 0.044.
    const auto out = renderer.render ((int) (0.3 * rate), events);

    // Velocity 0.5 twice: squared into the gain and again as the volume.
    EXPECT_NEAR (tone::rms (out, 0, (int) (0.1 * rate), (int) (0.3 * rate)), 0.125 * 0.5 / std::sqrt (2.0), 0.005);
    // The modulated volume lives in the voice; the preset's own value stays at 1.
    EXPECT_FLOAT_EQ (inst.presetParams().getParamValue<float> (Preset::volume), 1.0f);
}

TEST (Synthesizer, RenderingAllocatesNothing)
{
    for (const auto preserve : { false, true })
    {
        Instrument inst (sampleFrames);
        inst.presetParams().setParamValue<bool> (Preset::preserveSampleLength, preserve);
        inst.preset->setParameterRouted (Preset::filterCutoff, Preset::LFO1, true);
        inst.presetParams().setParamValue<int> (Preset::filterMode, 1);
        inst.presetParams().setParamValue<bool> (Preset::portamento, true);
        inst.preset->getRegion (0)->setLoopMode (Region::Continuous);
        inst.preset->getRegion (0)->getParams().setParamValue<uint> (Region::loopEnd, 30000);

        Renderer renderer (*inst.preset);
        // Sets up the length-preserving instances before counting starts, so that their creation
        // is not charged to the rendering.
        renderer.synth.createOrDestroyZtxInstances (rate, preserve);

        juce::MidiBuffer events;

        // Twenty keys are four more than the sixteen voices, and the last starts at frame 13300,
        // before the first release at 20000. Voice stealing therefore happens while allocations
        // are counted.
        for (int i = 0; i < 20; ++i)
            noteOn (events, i * 700, 50 + i, 0.2f + 0.04f * (float) i);

        events.addEvent (juce::MidiMessage::pitchWheel (1, 10000), 5000);
        events.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 6000);

        for (int i = 0; i < 20; ++i)
            noteOff (events, 20000 + i * 300, 50 + i);

        juce::AudioBuffer<float> out (2, (int) rate);
        out.clear();
        const auto blocks = renderer.splitIntoBlocks (events, out.getNumSamples());

        // Counting starts here, so the output buffer, the events and the split blocks have to be
        // ready above. Anything that allocates between this line and the reading of the count
        // fails the test.
        kvtest::AllocationCounter counter;
        renderer.renderBlocks (out, blocks);
        EXPECT_EQ (counter.count(), 0u) << "preserveSampleLength " << preserve;
        // Guards against an empty success: a render that played nothing would allocate nothing
        // either.
        EXPECT_GT (tone::rms (out, 0, 0, out.getNumSamples()), 0.01);
        KVVirorov::Preset::pitchWheelValue = 8192;
    }
}

} // namespace SynthesizerTestFile
