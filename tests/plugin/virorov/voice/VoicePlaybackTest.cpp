// Offline rendering of one region through the synthesiser's voices: pitch in every loop
// mode, envelopes, filter, LFO, sample rates and length-preserving pitch.

#include <gtest/gtest.h>

#include "support/plugin/SamplerFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace VoicePlaybackTestFile
{

using namespace sampler;

namespace
{
    constexpr double rate = 44100.0;

    // 441 Hz has a period of exactly 100 frames at 44.1 kHz, so loops of whole periods join
    // without a phase jump.
    constexpr double sampleHz = 441.0;

    // Key 69 plays the sample at its own pitch; key 76 is seven semitones up, 441 * 1.4983 or
    // about 660.7 Hz.
    double expectedHz (int note) { return sampleHz * std::pow (2.0, (note - 69) / 12.0); }

    struct LoopCase
    {
        Region::tLoopMode mode;
        // True for the modes that go on looping past the sample's natural end for as long as the
        // key is down.
        bool soundsAfterSampleEndWhileHeld;
    };

    class LoopModes : public testing::TestWithParam<LoopCase> {};
}

TEST_P (LoopModes, ANoteSoundsAtItsPitchAndEndsAsTheModeSays)
{
    const auto c = GetParam();
    Instrument inst;
    inst.region().setLoopMode (c.mode);
    // The markers are set in every mode, so None and One Shot also show that they end despite
    // them. The loop of 20000 frames is 200 whole periods and joins in phase.
    inst.regionParams().setParamValue<uint> (Region::loopStart, 10000);
    inst.regionParams().setParamValue<uint> (Region::loopEnd, 30000);

    // Note 76 plays 1.5 times as fast: the sample's second lasts about 0.67 s.
    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 76);
    // The key goes up long after the natural end at 0.67 s, so that held looping and release can
    // be told apart.
    noteOff (events, (int) (1.6 * rate), 76);
    const auto out = renderer.render ((int) (2.2 * rate), events);

    const auto f = tone::frequencyOf (out, 0, (int) (0.05 * rate), (int) (0.6 * rate), rate);
    EXPECT_NEAR (tone::semitones (f, expectedHz (76)), 0.0, 0.03) << "measured " << f;

    // This window lies after the sample's natural end and before the release at 1.6 s, so only a
    // loop can fill it.
    const auto heldLate = tone::rms (out, 0, (int) (1.0 * rate), (int) (1.5 * rate));

    if (c.soundsAfterSampleEndWhileHeld)
    {
        EXPECT_GT (heldLate, 0.2);
        const auto looped = tone::frequencyOf (out, 0, (int) (1.0 * rate), (int) (1.5 * rate), rate);
        EXPECT_NEAR (tone::semitones (looped, expectedHz (76)), 0.0, 0.03) << "measured " << looped;
    }
    else
    {
        EXPECT_LT (heldLate, 1.0e-4);
        // 44100 / 1.4983 is about frame 29433; the tolerance of 600 frames is roughly 14 ms.
        EXPECT_NEAR (tone::endOfSound (out, 0, 1.0e-3f), (int) (44100 / 1.4983), 600);
    }

    // After the release everything has ended.
    EXPECT_LT (tone::rms (out, 0, (int) (2.0 * rate), (int) (2.2 * rate)), 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P (Voice, LoopModes,
                          testing::Values (LoopCase { Region::None, false }, LoopCase { Region::OneShot, false },
                                           LoopCase { Region::Continuous, true }, LoopCase { Region::Sustain, true }));

TEST (Voice, OneShotRepeatsItsPassesAndIgnoresTheKeyRelease)
{
    // 88 whole periods, so the passes join without a phase jump.
    Instrument inst (8800);
    inst.region().setLoopMode (Region::OneShot);
    // The count gives the repeats after the first pass: 2 means three passes, 26400 frames or 0.6
    // s.
    inst.regionParams().setParamValue<uint> (Region::loopCount, 2);
    // A short crossfade of 441 frames, small against a pass of 8800.
    inst.presetParams().setParamValue<float> (Preset::crossfadeAmount, 0.01f);

    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    noteOff (events, 100, 69);
    const auto out = renderer.render ((int) (1.0 * rate), events);

    // Three passes of 0.2 s, played on after the key went up.
    EXPECT_NEAR (tone::endOfSound (out, 0, 1.0e-3f), 3 * 8800, 400);
    // The window runs across both joins, so a phase slip at either would shift the measured
    // frequency.
    EXPECT_NEAR (tone::frequencyOf (out, 0, 1000, 3 * 8800 - 1000, rate), sampleHz, 0.2);
    // Looks at the third pass alone, which must still be near the full RMS of 0.354.
    EXPECT_GT (tone::rms (out, 0, 2 * 8800 + 1000, 3 * 8800 - 1000), 0.3);
}

// The loop crossfade fades in what lies before the loop's beginning (before the start marker,
// for the passes of One Shot): a fade longer than that is shortened to it, so that no turn
// fades into frames before the sample's first. The sine's periods join at every loop here, so
// a held note keeps its level through every turn.
namespace
{
    struct CrossfadeCase
    {
        const char* what;
        Region::tLoopMode mode;
        uint start, loopStart;
        bool reversed;
    };

    // The crossfade below is 4410 frames, so 0, 1000 and 2000 leave too little room before the
    // loop or start marker, while 10000 leaves enough.
    const CrossfadeCase crossfadeCases[] =
    {
        { "loop from the first frame",             Region::Continuous, 0, 0,     false },
        { "loop start closer than the crossfade",  Region::Continuous, 0, 2000,  false },
        { "loop start farther than the crossfade", Region::Continuous, 0, 10000, false },
        { "reversed, loop start closer",           Region::Continuous, 0, 2000,  true },
        { "one shot passes from the first frame",  Region::OneShot,    0, 0,     false },
        { "one shot passes from a close start",    Region::OneShot,    1000, 0,  false },
    };
}

TEST (Voice, TheLoopCrossfadeNeverFadesIntoFramesBeforeTheSample)
{
    for (const auto& c : crossfadeCases)
    {
        // Names the case in a failure message, since all of them share one test body.
        SCOPED_TRACE (c.what);
        Instrument inst (30000);
        auto& p = inst.regionParams();
        inst.region().setLoopMode (c.mode);
        // Keeps the markers exactly where they are set; moved ones would no longer leave whole
        // periods between them.
        p.setParamValue<bool> (Region::searchZeroCrossings, false);
        p.setParamValue<bool> (Region::reversePlayback, c.reversed);
        p.setParamValue<uint> (Region::start, c.start);
        p.setParamValue<uint> (Region::end, 30000u);
        p.setParamValue<uint> (Region::loopStart, c.loopStart);
        // 200 whole periods for any loop start in the table. The farthest, 10000, ends the loop on
        // the sample's last frame, 30000.
        p.setParamValue<uint> (Region::loopEnd, c.loopStart + 20000u);
        // For One Shot this makes six passes of at least 29000 frames, about 3.9 s, so those cases
        // sound through the whole 2.5 s render.
        p.setParamValue<uint> (Region::loopCount, 5u);
        inst.presetParams().setParamValue<float> (Preset::crossfadeAmount, 0.1f);    // 4410 frames
        inst.presetParams().setParamValue<float> (Preset::fadeOutAmount, 0.0f);      // a pass's own end fade

        Renderer renderer (*inst.preset);
        juce::MidiBuffer events;
        noteOn (events, 0, 69);
        const auto out = renderer.render ((int) (2.5 * rate), events);

        // Every 10 ms window from the end of the attack on, over several turns.
        const auto held = tone::rms (out, 0, (int) (0.05 * rate), (int) (0.4 * rate));
        // The level is the divisor in the loop below, so a silent note has to stop the test here.
        ASSERT_GT (held, 0.3);

        // Windows of 441 frames follow each other without gaps, so a short dip at a turn cannot
        // hide in a long average. The limit of -3 dB is about 0.71 of the held level.
        for (int from = (int) (0.05 * rate); from + 441 <= out.getNumSamples(); from += 441)
            ASSERT_GT (juce::Decibels::gainToDecibels (tone::rms (out, 0, from, from + 441) / held), -3.0)
                << "at " << from / rate << " s";
    }
}

TEST (Voice, SustainLoopsWhileHeldAndRunsToTheEndAfterRelease)
{
    Instrument inst;
    inst.region().setLoopMode (Region::Sustain);
    inst.regionParams().setParamValue<uint> (Region::loopStart, 1000);
    // A loop of 4000 frames, 40 whole periods, near the beginning: most of the sample is left to
    // play after the release.
    inst.regionParams().setParamValue<uint> (Region::loopEnd, 5000);
    inst.regionParams().setParamValue<float> (Region::releaseTime_sec, 10.0f);    // the end, not the envelope, stops it
    inst.presetParams().setParamValue<float> (Preset::crossfadeAmount, 0.01f);

    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    noteOff (events, (int) (1.5 * rate), 69);
    const auto out = renderer.render ((int) (3.0 * rate), events);

    // The sample lasts one second, so sound after 1.2 s can only come from the loop.
    EXPECT_GT (tone::rms (out, 0, (int) (1.2 * rate), (int) (1.5 * rate)), 0.2);
    const auto end = tone::endOfSound (out, 0, 1.0e-3f);
    EXPECT_GT (end, (int) (1.5 * rate));
    // At worst the release finds the note at the loop start: 44100 - 1000 frames remain, about
    // 0.98 s, which puts the end near 2.48 s.
    EXPECT_LT (end, (int) (2.6 * rate));    // at most the rest of the sample after the loop
}

TEST (Voice, AContinuousLoopOfNoLengthIsSilentUntilReleased)
{
    Instrument inst;
    inst.region().setLoopMode (Region::Continuous);
    inst.regionParams().setParamValue<uint> (Region::loopStart, 2000);
    // Start and end coincide, so there is no frame to repeat. The voice must neither sound nor end
    // itself while the key is down.
    inst.regionParams().setParamValue<uint> (Region::loopEnd, 2000);

    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    const auto out = renderer.render ((int) (0.5 * rate), events);

    // Measured from frame 0, so the 2000 frames ahead of the loop must not be heard either.
    EXPECT_LT (tone::rms (out, 0, 0, out.getNumSamples()), 1.0e-6);
    EXPECT_TRUE (renderer.synth.getNoteVoice (15)->isCurrentlyRendering());
}

TEST (Voice, AttackAndReleaseShapeTheLevel)
{
    Instrument inst;
    inst.regionParams().setParamValue<float> (Region::attackTime_sec, 0.2f);
    inst.regionParams().setParamValue<float> (Region::releaseTime_sec, 0.1f);

    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    noteOff (events, (int) (0.5 * rate), 69);
    const auto out = renderer.render ((int) (0.8 * rate), events);

    // RMS of a sine with a peak of 0.5, about 0.354.
    const auto full = 0.5 / std::sqrt (2.0);
    // Centred on 0.1 s, halfway through the 0.2 s attack, where a straight rise stands at half
    // level.
    EXPECT_NEAR (tone::rms (out, 0, (int) (0.09 * rate), (int) (0.11 * rate)), 0.5 * full, 0.05 * full);
    EXPECT_NEAR (tone::rms (out, 0, (int) (0.3 * rate), (int) (0.45 * rate)), full, 0.02 * full);
    // Release at 0.5 s plus a fade of 0.1 s ends at 0.6 s, frame 26460. The threshold is lower
    // than in the other tests, so that the faint tail of the fade still counts as sound.
    EXPECT_NEAR (tone::endOfSound (out, 0, 1.0e-4f), (int) (0.6 * rate), 300);
}

TEST (Voice, VelocityScalesTheLevelBySquare)
{
    Instrument inst;
    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69, 0.5f);
    const auto out = renderer.render ((int) (0.3 * rate), events);

    // Velocity 0.5 squared is 0.25, so about 0.088 is expected; a linear response would give
    // 0.177.
    EXPECT_NEAR (tone::rms (out, 0, (int) (0.1 * rate), (int) (0.3 * rate)), 0.25 * 0.5 / std::sqrt (2.0), 0.01);
}

TEST (Voice, TheLowPassFilterTakesAwayWhatLiesAboveItsCutOff)
{
    // Plays a 4410 Hz tone through a new instrument on each call, so no setting or filter state
    // carries over from one measurement to the next. Only the second half of the render is
    // measured, after the attack.
    const auto levelWith = [] (int mode, float cutoff)
    {
        Instrument inst ((int) rate, rate, 4410.0);
        inst.presetParams().setParamValue<int> (Preset::filterMode, mode);
        inst.presetParams().setParamValue<float> (Preset::filterCutoff, cutoff);
        Renderer renderer (*inst.preset);
        juce::MidiBuffer events;
        noteOn (events, 0, 69);
        const auto out = renderer.render ((int) (0.4 * rate), events);
        return tone::rms (out, 0, (int) (0.2 * rate), (int) (0.4 * rate));
    };

    const auto unfiltered = levelWith (0, 300.0f);
    EXPECT_NEAR (unfiltered, 0.5 / std::sqrt (2.0), 0.01);
    // The tone lies almost four octaves above 300 Hz, so the low-pass must leave less than a
    // twentieth of it. With the cut-off at 20000 Hz, above the tone, the same mode lets it
    // through.
    EXPECT_LT (levelWith (1, 300.0f), 0.05 * unfiltered);
    EXPECT_GT (levelWith (1, 20000.0f), 0.5 * unfiltered);
    EXPECT_GT (levelWith (2, 300.0f), 0.5 * unfiltered);    // high-pass keeps the tone
}

TEST (Voice, AnLfoOnPitchMovesThePitchOfThisVoiceOnly)
{
    Instrument inst;
    auto& p = inst.presetParams();
    inst.preset->setParameterRouted (Preset::pitch, Preset::LFO2, true);
    p.setParamValue<float> (Preset::lfo2Rate, 2.0f);
    p.setParamValue<float> (Preset::lfo2Depth, 1.0f);
    // Taken after the routing and LFO settings, so that a difference at the end could only come
    // from playing.
    const auto before = xmlOf (*inst.preset);

    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    const auto out = renderer.render ((int) (1.0 * rate), events);

    double lowest = 1.0e9, highest = 0.0;

    // Ten windows of 0.1 s, about 44 periods each: long enough to measure a pitch, short enough
    // for the swing not to average out. Some averaging remains, so 0.6 semitones are asked for
    // rather than the full 1.
    for (int w = 0; w < 10; ++w)
    {
        const auto f = tone::frequencyOf (out, 0, w * 4410, (w + 1) * 4410, rate);
        lowest = std::min (lowest, f);
        highest = std::max (highest, f);
    }

    // "Pitch" spans one semitone either way.
    EXPECT_GT (tone::semitones (highest, sampleHz), 0.6);
    EXPECT_LT (tone::semitones (lowest, sampleHz), -0.6);
    EXPECT_LT (tone::semitones (highest, sampleHz), 1.05);
    EXPECT_EQ (xmlOf (*inst.preset), before);
}

TEST (Voice, AnLfoOnVolumeMovesTheLevel)
{
    Instrument inst;
    inst.preset->setParameterRouted (Preset::volume, Preset::LFO2, true);
    inst.presetParams().setParamValue<float> (Preset::lfo2Rate, 4.0f);

    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    const auto out = renderer.render ((int) (0.5 * rate), events);

    double lowest = 1.0, highest = 0.0;

    // Each window of 1100 frames is 11 whole periods, so the sine's own phase does not disturb the
    // level. Twenty of them cover 22000 of the 22050 frames.
    for (int w = 0; w < 20; ++w)
    {
        const auto level = tone::rms (out, 0, w * 1100, (w + 1) * 1100);
        lowest = std::min (lowest, level);
        highest = std::max (highest, level);
    }

    EXPECT_LT (lowest, 0.4 * highest);
    EXPECT_GT (highest, 0.3);
}

TEST (Voice, ASampleAtAnotherRatePlaysAtItsOwnPitch)
{
    for (const auto preserve : { false, true })
    {
        // One second at 48 kHz. Read frame for frame at 44.1 kHz it would sound at 441 Hz, about
        // 1.5 semitones low, and last 48000 frames instead of 44100; both checks below would
        // notice.
        Instrument inst ((int) 48000, 48000.0, 480.0);
        inst.presetParams().setParamValue<bool> (Preset::preserveSampleLength, preserve);
        Renderer renderer (*inst.preset);
        // Comes before the render and takes the same flag as the preset, so that the
        // length-preserving path has its instances when the note starts.
        renderer.synth.createOrDestroyZtxInstances (rate, preserve);

        juce::MidiBuffer events;
        noteOn (events, 0, 69);
        const auto out = renderer.render ((int) (1.2 * rate), events);

        const auto f = tone::frequencyOf (out, 0, 4410, (int) (0.9 * rate), rate);
        EXPECT_NEAR (tone::semitones (f, 480.0), 0.0, 0.03) << "preserve " << preserve << ": " << f;
        EXPECT_NEAR (tone::endOfSound (out, 0, 1.0e-3f), (int) rate, 1500) << "preserve " << preserve;
    }
}

TEST (Voice, PreservingTheSampleLengthKeepsTheDurationAtAnotherPitch)
{
    // Renders half a second of sample on the given key, with or without length preservation, and
    // returns the output by value because the instrument and renderer end with the call.
    const auto play = [] (bool preserve, int note)
    {
        Instrument inst ((int) (0.5 * rate));
        inst.presetParams().setParamValue<bool> (Preset::preserveSampleLength, preserve);
        Renderer renderer (*inst.preset);
        renderer.synth.createOrDestroyZtxInstances (rate, preserve);

        juce::MidiBuffer events;
        noteOn (events, 0, note);
        return renderer.render ((int) (0.8 * rate), events);
    };

    // Key 81 is an octave up: the pitch doubles to 882 Hz while the end stays near frame 22050.
    const auto stretched = play (true, 81);
    EXPECT_NEAR (tone::endOfSound (stretched, 0, 1.0e-3f), (int) (0.5 * rate), 1500);
    EXPECT_NEAR (tone::semitones (tone::frequencyOf (stretched, 0, 4410, 17640, rate), 2.0 * sampleHz), 0.0, 0.05);

    // Plain resampling reads twice as fast, so the note ends near frame 11025. The pitch window
    // stops at 10000 to stay inside it.
    const auto resampled = play (false, 81);
    EXPECT_NEAR (tone::endOfSound (resampled, 0, 1.0e-3f), (int) (0.25 * rate), 300);
    EXPECT_NEAR (tone::semitones (tone::frequencyOf (resampled, 0, 1000, 10000, rate), 2.0 * sampleHz), 0.0, 0.03);
}

TEST (Voice, AMonoOutputGetsTheFirstChannelOnly)
{
    Instrument inst;
    inst.presetParams().setParamValue<float> (Preset::spread, 1.0f);
    Renderer renderer (*inst.preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    // The last argument asks for one output channel. Even at full spread that channel must carry
    // the normal level of 0.354.
    const auto out = renderer.render ((int) (0.3 * rate), events, 1);

    EXPECT_NEAR (tone::rms (out, 0, 4410, out.getNumSamples()), 0.5 / std::sqrt (2.0), 0.01);
}

TEST (Voice, ReversePlaybackReadsTheReversedData)
{
    DefaultGraph graph;
    Sound sound;
    auto sample = std::make_unique<Sample>();
    sample->setSampleRate (rate);
    sample->setPath ("0");
    juce::AudioBuffer<float> ramp (2, 1000);

    // Despite its name the data is a step: 500 frames of silence, then 500 at 0.5, the same in
    // both channels. That makes the direction of reading visible from single samples.
    for (int i = 0; i < 1000; ++i)
        ramp.setSample (0, i, i < 500 ? 0.0f : 0.5f), ramp.setSample (1, i, i < 500 ? 0.0f : 0.5f);

    sample->setData (ramp);
    // Taken before the move, since the sound owns the sample afterwards and the region still needs
    // to point to it.
    auto* raw = sample.get();
    sound.addSample (std::move (sample));
    auto& preset = addPreset (sound, "R", raw, 69);
    preset.getRegion (0)->getParams().setParamValue<bool> (Region::reversePlayback, true);
    // Without an attack or an end fade the output shows the data's own levels, so single frames
    // can be checked.
    preset.getRegion (0)->getParams().setParamValue<float> (Region::attackTime_sec, 0.0f);
    preset.getParams().setParamValue<float> (Preset::fadeOutAmount, 0.0f);

    Renderer renderer (preset);
    juce::MidiBuffer events;
    noteOn (events, 0, 69);
    const auto out = renderer.render (1200, events);

    // Reversed, the loud half comes first.
    EXPECT_GT (std::abs (out.getSample (0, 100)), 0.3f);
    // Output frame 800 reads about source frame 199, in the silent half, as frame 100 reads about
    // 899 in the loud one. Forward playback would swap the two results.
    EXPECT_LT (std::abs (out.getSample (0, 800)), 1.0e-4f);
}

} // namespace VoicePlaybackTestFile
