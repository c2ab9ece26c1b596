// The voices' output is pinned down by stored renders of short scenes: each scene plays a few
// notes through the synthesiser with one feature of the voice in use (LFO routing, curved
// envelopes, the filter, spread and region pan, reverse playback, portamento, loops, the
// time-stretcher). Work on the voices' speed must leave every one of them as it was, within
// float rounding.

#include <gtest/gtest.h>

#include "support/plugin/SamplerFixture.h"
#include "support/plugin/StoredRender.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StoredVoiceRenderTestFile
{

using namespace sampler;

namespace
{
    // The tone's sample rate and the renderer's rate are the same value, so the render involves no
    // conversion between two sample rates.
    constexpr double rate = 44100.0;
    // Every event in the scenes below lies before this frame. The latest is the chord's last
    // note-off at 8300, which leaves 2725 frames of release in the render.
    constexpr int frames = 11025;       // a quarter of a second

    /** A second of a tone with a few partials (a filter has something to take away), slightly
        different on the right. */
    Sample* addRichTone (Sound& sound, double hz)
    {
        // One second of audio, four times the length of the render.
        const int n = (int) rate;
        juce::AudioBuffer<float> audio (2, n);

        for (int i = 0; i < n; ++i)
        {
            const double x = juce::MathConstants<double>::twoPi * hz * i / rate;
            // The partial amplitudes add up to 0.35 + 0.2 + 0.12 + 0.08 + 0.05 = 0.8, so the sum
            // cannot pass full scale whatever the phases. The fixed phase offsets make the wave
            // the same on every run, which a comparison with a stored render depends on.
            const double v = 0.35 * std::sin (x) + 0.2 * std::sin (2.0 * x + 0.4) + 0.12 * std::sin (3.0 * x + 1.1)
                           + 0.08 * std::sin (5.0 * x + 0.2) + 0.05 * std::sin (7.0 * x);
            audio.setSample (0, i, (float) v);
            // The right side is at most 0.9 * 0.8 + 0.05 = 0.77. Its extra eleventh partial makes
            // swapped or merged channels show up as a difference. For the 220 Hz used here that
            // partial lies at 2420 Hz, far below half the sample rate.
            audio.setSample (1, i, (float) (0.9 * v + 0.05 * std::sin (11.0 * x)));
        }

        auto sample = std::make_unique<Sample>();
        sample->setSampleRate (rate);
        sample->setBitsPerSample (24);
        sample->setPath ("rich");
        sample->setData (audio);
        // The plain pointer is taken before the move, because the unique_ptr gives up its sample
        // on the way into the sound. The caller gets a pointer it does not own and must not
        // delete.
        auto* raw = sample.get();
        sound.addSample (std::move (sample));
        return raw;
    }

    // One row of the table. The callbacks are plain function pointers, so a lambda in the table
    // can only be used if it captures nothing. The last three members have defaults, and most rows
    // leave them out.
    struct Scene
    {
        const char* name;
        void (*setUp) (Preset&, Region&);
        void (*events) (juce::MidiBuffer&);
        // When true, the test body calls createOrDestroyZtxInstances before rendering. It goes
        // together with preserveSampleLength, which the scene's own setUp turns on.
        bool timeStretch = false;
        // Between blocks (on the rendering thread): block index, then a change of the preset.
        int changeAtBlock = -1;
        void (*change) (Preset&, Region&) = nullptr;
    };

    // Notes start where the synthesiser renders at least 100 frames before the next event or
    // block boundary.
    void chord (juce::MidiBuffer& e)
    {
        // The three velocities differ, so a scene that routes velocity to a parameter gets a
        // different value for each note. All three notes sound together from frame 1100 to 6200.
        noteOn (e, 0, 60, 0.9f);
        noteOn (e, 200, 64, 0.6f);
        noteOn (e, 1100, 67, 0.75f);
        noteOff (e, 6200, 60);
        noteOff (e, 7250, 64);
        noteOff (e, 8300, 67);
    }

    void singleNote (juce::MidiBuffer& e)
    {
        noteOn (e, 0, 69, 0.8f);
        noteOff (e, 7200, 69);
    }

    // Each new note starts before the old one is released: 64 enters at 3100 while 57 is held
    // until 3210, and 60 enters at 6200 while 64 is held until 6320. Without these overlaps of 110
    // and 120 frames there would be no legato step to render.
    void legatoLine (juce::MidiBuffer& e)
    {
        noteOn (e, 0, 57, 0.8f);
        noteOn (e, 3100, 64, 0.7f);
        noteOff (e, 3210, 57);
        noteOn (e, 6200, 60, 0.9f);
        noteOff (e, 6320, 64);
        noteOff (e, 9300, 60);
    }

    // Shared by the two loop scenes, which differ in the mode passed in. The points keep the order
    // start, loopStart, loopEnd, end and fit inside the 44100-frame tone; the loop spans 4500 -
    // 2000 = 2500 frames.
    void looped (Region& r, Region::tLoopMode mode)
    {
        auto& p = r.getParams();
        r.setLoopMode (mode);
        p.setParamValue<bool> (Region::searchZeroCrossings, false);
        p.setParamValue<uint> (Region::start, 300u);
        p.setParamValue<uint> (Region::end, 9000u);
        p.setParamValue<uint> (Region::loopStart, 2000u);
        p.setParamValue<uint> (Region::loopEnd, 4500u);
    }

    // A scene's name is both the key handed to stored::check and the suffix of the test's name.
    // Renaming a scene therefore separates it from its stored render. Names must be unique and
    // hold only letters, digits and underscores, as GoogleTest requires.
    const Scene scenes[] =
    {
        { "voice_plain", [] (Preset&, Region&) {}, chord },

        { "voice_envelope_curves", [] (Preset&, Region& r)
          {
              auto& p = r.getParams();
              p.setParamValue<float> (Region::attackTime_sec, 0.03f);
              p.setParamValue<float> (Region::attackCurve, 4.0f);
              p.setParamValue<float> (Region::decayTime_sec, 0.04f);
              p.setParamValue<float> (Region::decayCurve, -3.0f);
              p.setParamValue<float> (Region::sustainLevel, 0.45f);
              p.setParamValue<float> (Region::releaseTime_sec, 0.05f);
              p.setParamValue<float> (Region::releaseCurve, 2.5f);
          }, chord },

        { "voice_lfos_routed", [] (Preset& preset, Region&)
          {
              auto& p = preset.getParams();
              p.setParamValue<float> (Preset::lfo1LowRate, 7.0f);
              p.setParamValue<float> (Preset::lfo1LowDepth, 0.8f);
              p.setParamValue<int> (Preset::lfoWaveForm, 1);
              p.setParamValue<float> (Preset::lfo2Rate, 5.0f);
              p.setParamValue<float> (Preset::lfo2Depth, 0.6f);
              p.setParamValue<int> (Preset::lfo2Waveform, 2);
              p.setParamValue<int> (Preset::filterMode, 1);
              p.setParamValue<float> (Preset::filterCutoff, 1500.0f);
              // LFO2 drives cutoff and pitch at once while LFO1 drives the volume, so one scene
              // covers separate sources as well as a shared one.
              preset.setParameterRouted (Preset::volume, Preset::LFO1, true);
              preset.setParameterRouted (Preset::filterCutoff, Preset::LFO2, true);
              preset.setParameterRouted (Preset::pitch, Preset::LFO2, true);
              preset.setParameterRouted (Preset::filterResonance, Preset::Velocity, true);
          }, chord },

        { "voice_lfos_not_routed", [] (Preset& preset, Region&)
          {
              // The same LFO rates and first depth as in the routed scene, but with no
              // setParameterRouted call.
              auto& p = preset.getParams();
              p.setParamValue<float> (Preset::lfo1LowRate, 7.0f);
              p.setParamValue<float> (Preset::lfo1LowDepth, 0.8f);
              p.setParamValue<float> (Preset::lfo2Rate, 5.0f);
          }, chord },

        { "voice_filter_lowpass_envelope", [] (Preset& preset, Region&)
          {
              auto& p = preset.getParams();
              p.setParamValue<int> (Preset::filterMode, 1);
              p.setParamValue<float> (Preset::filterCutoff, 900.0f);
              p.setParamValue<float> (Preset::filterResonance, 0.6f);
              p.setParamValue<float> (Preset::filterSaturation, 0.7f);
              p.setParamValue<float> (Preset::filterEnvelopeAmount, 0.5f);
              p.setParamValue<float> (Preset::filterAttackTime, 0.03f);
              p.setParamValue<float> (Preset::filterAttackCurve, -2.0f);
              p.setParamValue<float> (Preset::filterDecayTime, 0.05f);
              p.setParamValue<float> (Preset::filterSustainLevel, 0.3f);
              p.setParamValue<float> (Preset::filterMix, 0.85f);
          }, chord },

        { "voice_filter_moving_cutoff", [] (Preset& preset, Region&)
          {
              auto& p = preset.getParams();
              p.setParamValue<int> (Preset::filterMode, 2);
              p.setParamValue<float> (Preset::filterCutoff, 400.0f);
              p.setParamValue<float> (Preset::filterResonance, 0.3f);
              p.setParamValue<float> (Preset::filterGain, 1.5f);
          }, chord, false, 8, [] (Preset& preset, Region&)
          {
              // Cutoff and filter mode change together between two blocks, while notes from the
              // same event list are being played through.
              preset.getParams().setParamValue<float> (Preset::filterCutoff, 2500.0f);
              preset.getParams().setParamValue<int> (Preset::filterMode, 1);
          } },

        { "voice_filter_switched_off", [] (Preset& preset, Region&)
          {
              preset.getParams().setParamValue<int> (Preset::filterMode, 1);
              preset.getParams().setParamValue<float> (Preset::filterCutoff, 700.0f);
          }, chord, false, 6, [] (Preset& preset, Region&)
          {
              preset.getParams().setParamValue<int> (Preset::filterMode, 0);
          } },

        { "voice_spread_and_pan", [] (Preset& preset, Region& r)
          {
              preset.getParams().setParamValue<float> (Preset::spread, 0.7f);
              preset.getParams().setParamValue<int> (Preset::spreadMode, 0);
              r.getParams().setParamValue<float> (Region::pan, 0.4f);
          }, chord, false, 10, [] (Preset& preset, Region&)
          {
              // Only the spread moves here; the region's pan stays at 0.4, so the render covers a
              // spread change on top of a fixed pan.
              preset.getParams().setParamValue<float> (Preset::spread, 0.2f);
          } },

        { "voice_reverse", [] (Preset&, Region& r)
          {
              r.getParams().setParamValue<bool> (Region::reversePlayback, true);
          }, chord },

        { "voice_portamento", [] (Preset& preset, Region&)
          {
              auto& p = preset.getParams();
              // These switches need the overlapping notes of legatoLine. The 0.05 s attack is 2205
              // frames, shorter than the 3100 frames between note starts, so a glide of that
              // length ends before the next note.
              p.setParamValue<bool> (Preset::polyphony, false);
              p.setParamValue<bool> (Preset::legato, true);
              p.setParamValue<bool> (Preset::portamento, true);
              p.setParamValue<bool> (Preset::portamentoIsFixedTime, true);
              p.setParamValue<float> (Preset::portamentoAttackTime, 0.05f);
              p.setParamValue<float> (Preset::portamentoAttackCurve, 3.0f);
              p.setParamValue<float> (Preset::portamentoReleaseTime, 0.05f);
          }, legatoLine },

        { "voice_loop_crossfade", [] (Preset& preset, Region& r)
          {
              looped (r, Region::Continuous);
              preset.getParams().setParamValue<float> (Preset::crossfadeAmount, 0.01f);
          }, singleNote },

        { "voice_one_shot_repeats", [] (Preset& preset, Region& r)
          {
              looped (r, Region::OneShot);
              r.getParams().setParamValue<uint> (Region::loopCount, 2u);
              preset.getParams().setParamValue<float> (Preset::fadeOutAmount, 0.02f);
          }, singleNote },

        { "voice_pitch_wheel_octave", [] (Preset& preset, Region& r)
          {
              preset.getParams().setParamValue<float> (Preset::transposeOctave, -1.0f);
              r.getParams().setParamValue<float> (Region::transpose, 3.0f);
              r.getParams().setParamValue<float> (Region::fineTune, 0.3f);
          }, [] (juce::MidiBuffer& e)
          {
              noteOn (e, 0, 69, 0.8f);
              // The wheel's range is 0 to 16383 with its centre at 8192, so 12000 is an upward
              // bend of 3808 steps. It arrives at frame 2100, while the note is held, so the
              // render has both unbent and bent sound.
              e.addEvent (juce::MidiMessage::pitchWheel (1, 12000), 2100);
              noteOff (e, 7200, 69);
          } },

        { "voice_time_stretched", [] (Preset& preset, Region&)
          {
              preset.getParams().setParamValue<bool> (Preset::preserveSampleLength, true);
          }, chord, true },
    };
}

class StoredVoiceRender : public ::testing::TestWithParam<Scene> {};

// Builds a fresh sound and preset for the scene, renders it block by block with the optional
// change in between, then compares the whole buffer with the stored one.
TEST_P (StoredVoiceRender, MatchesTheStoredRender)
{
    const auto& scene = GetParam();
    DefaultGraph graph;
    Sound sound;
    auto* sample = addRichTone (sound, 220.0);
    // Note 57 is the A at 220 Hz, the pitch of the tone made above.
    auto& preset = addPreset (sound, "Scene", sample, 57);
    auto& region = *preset.getRegion (0);
    // Set ahead of setUp, so that a scene could still override it.
    region.getParams().setParamValue<bool> (Region::searchZeroCrossings, false);
    // Runs before the renderer is built, so the renderer starts out with the scene's settings
    // already in the preset.
    scene.setUp (preset, region);

    Renderer renderer (preset, rate);

    if (scene.timeStretch)
        renderer.synth.createOrDestroyZtxInstances (rate, true);

    juce::MidiBuffer events;
    scene.events (events);

    juce::AudioBuffer<float> out (2, frames);
    out.clear();
    const auto blocks = renderer.splitIntoBlocks (events, frames);
    int start = 0, index = 0;

    for (const auto& block : blocks)
    {
        // The increment sits in the first operand, which is evaluated for every block, so the
        // index keeps counting even in scenes without a change.
        if (index++ == scene.changeAtBlock && scene.change != nullptr)
        {
            scene.change (preset, region);
            // Called after the change and before the next block is rendered, so the synthesiser is
            // told of the new values first.
            renderer.synth.smoothParameterChanged();
        }

        // The last block may be shorter than the rest. With blocks of 512 frames, for example, 21
        // of them cover 10752 frames and the last gets 273; a full one would write past the
        // buffer.
        const auto n = std::min (renderer.blockSize, frames - start);
        renderer.synth.renderNextBlock (out, block, start, n, &preset);
        start += n;
    }

    // The wheel value is static, shared by all presets, and would outlive this test. Putting it
    // back to the centre keeps the pitch wheel scene from detuning tests that run later in the
    // same process.
    Preset::pitchWheelValue.store (8192);

    // Guards against a silent render, which would otherwise agree with a stored render that is
    // silent too.
    EXPECT_GT (out.getMagnitude (0, frames), 0.01f) << scene.name;
    stored::check (scene.name, out, 1.0e-5f);
}

// The last argument names each test after its scene instead of its position in the table, so
// adding or moving a row does not rename the others.
INSTANTIATE_TEST_SUITE_P (Scenes, StoredVoiceRender, ::testing::ValuesIn (scenes),
                          [] (const auto& info) { return std::string (info.param.name); });

} // namespace StoredVoiceRenderTestFile
