// The sampler's output does not depend on the host's block size: the same notes rendered
// through processBlock at blocks of 17 to 512 samples, with notes, releases and controller
// moves inside the blocks (some closer together than the framework's usual 32-sample
// splitting), give the same audio: identical with the effect chain bypassed, within -100 dB
// through each built-in effect.

#include <gtest/gtest.h>

#include "support/plugin/ImportFixture.h"
#include "support/plugin/ProcessorFixture.h"
#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/HybridReverbProcessor.h"
#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"
#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"
#include "plugin/host/FXTree.h"

#include <cmath>
#include <functional>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace VirorovProcessorBlockSizeTestFile
{

using namespace proc;

namespace
{
    constexpr int blockSizes[] = { 17, 32, 64, 128, 512 };

    /** A short melody: overlapping notes, a release and the next note 12 and 2 samples apart,
        a key played again while its last note still sounds, the mod wheel and the pitch wheel
        moved; no event on a multiple of 17, 32 or 64. */
    juce::MidiBuffer melody()
    {
        juce::MidiBuffer e;
        sampler::noteOn (e, 37, 60, 0.8f);
        sampler::noteOn (e, 1201, 64, 0.6f);
        sampler::noteOff (e, 1213, 60);
        sampler::noteOn (e, 3001, 67, 0.9f);
        sampler::noteOff (e, 3003, 64);
        e.addEvent (juce::MidiMessage::controllerEvent (1, 1, 90), 4003);
        sampler::noteOn (e, 5119, 67, 0.7f);
        e.addEvent (juce::MidiMessage::pitchWheel (1, 11000), 6007);
        sampler::noteOff (e, 7001, 67);
        sampler::noteOn (e, 9013, 72, 1.0f);
        e.addEvent (juce::MidiMessage::pitchWheel (1, 8192), 11003);
        sampler::noteOff (e, 15011, 72);
        return e;
    }

    juce::MidiBuffer heldNote()
    {
        juce::MidiBuffer e;
        sampler::noteOn (e, 301, 57, 0.9f);
        sampler::noteOff (e, 40009, 57);
        return e;
    }

    struct Passage
    {
        const char* name;
        juce::MidiBuffer (*events)();
        int frames;
    };

    const Passage passages[] = { { "melody", melody, 24000 }, { "held note", heldNote, 46000 } };

    /** A plucked tone: a few partials dying away at their own rates. */
    juce::AudioBuffer<float> pluck (double hz, double seconds)
    {
        const auto n = (int) (seconds * rate);
        juce::AudioBuffer<float> audio (1, n);

        for (int i = 0; i < n; ++i)
        {
            const auto t = i / rate;
            const auto x = juce::MathConstants<double>::twoPi * hz * t;
            const auto v = 0.5 * std::exp (-3.0 * t) * std::sin (x) + 0.2 * std::exp (-6.0 * t) * std::sin (2.0 * x + 0.3)
                         + 0.1 * std::exp (-11.0 * t) * std::sin (3.0 * x + 1.0);
            audio.setSample (0, i, (float) v);
        }

        return audio;
    }

    /** A drawn tone with a loop of whole periods (220.5 Hz: 200 frames a period). */
    juce::AudioBuffer<float> pad (double seconds)
    {
        const auto n = (int) (seconds * rate);
        juce::AudioBuffer<float> audio (2, n);

        for (int i = 0; i < n; ++i)
        {
            const auto x = juce::MathConstants<double>::twoPi * 220.5 * i / rate;
            audio.setSample (0, i, (float) (0.4 * std::sin (x) + 0.15 * std::sin (3.0 * x)));
            audio.setSample (1, i, (float) (0.4 * std::sin (x + 0.2) + 0.1 * std::sin (2.0 * x)));
        }

        return audio;
    }

    /** An SFZ instrument beside its WAV files, with the envelope, tuning and pan opcodes: a
        looped pad low, a recorded bass drum hit in the middle (it ends while the melody
        plays), a plucked tone high. */
    juce::File writeSfz (const juce::File& folder)
    {
        const auto samples = folder.getChildFile ("samples");
        EXPECT_TRUE (samples.createDirectory());
        EXPECT_TRUE (kvtest::writeWav (samples.getChildFile ("pad.wav"), pad (1.0), rate));
        EXPECT_TRUE (kvtest::writeWav (samples.getChildFile ("pluck.wav"), pluck (523.25, 0.8), rate));
        EXPECT_TRUE (juce::File (KV_TEST_FIXTURES).getChildFile ("audio/kick-16bit-mono.wav")
                         .copyFileTo (samples.getChildFile ("kick.wav")));

        const auto sfz = folder.getChildFile ("kit.sfz");
        EXPECT_TRUE (sfz.replaceWithText ("<group> ampeg_attack=0.004 ampeg_release=0.08\n"
                                          "<region> sample=samples/pad.wav lokey=0 hikey=59 pitch_keycenter=57\n"
                                          "  loop_mode=loop_continuous loop_start=4000 loop_end=40000 pan=-30 tune=7\n"
                                          "<region> sample=samples/kick.wav lokey=60 hikey=62 pitch_keycenter=60\n"
                                          "<region> sample=samples/pluck.wav lokey=63 hikey=127 pitch_keycenter=72\n"
                                          "  ampeg_decay=0.3 ampeg_sustain=40 pan=25\n"));
        return sfz;
    }

    /** What a sound does before it plays: the built-in instrument as it is, or changed, or an
        imported SFZ instrument. */
    struct Setup
    {
        const char* name;
        std::function<void (Processor&, const juce::File& folder)> setUp;
    };

    void PrintTo (const Setup& setup, std::ostream* os) { *os << setup.name; }

    Preset& active (Processor& p) { return *p.getActivePreset(); }

    const Setup sounds[] =
    {
        { "built-in", [] (Processor&, const juce::File&) {} },

        { "SFZ", [] (Processor& p, const juce::File& folder)
          {
              ASSERT_TRUE (p.importSfz (writeSfz (folder)));
          } },

        // Both LFOs, the mod wheel, the filter and its envelope, and the spread at work.
        { "modulated", [] (Processor& p, const juce::File&)
          {
              auto& preset = active (p);
              auto& params = preset.getParams();
              params.setParamValue<float> (Preset::lfo1LowRate, 6.0f);
              params.setParamValue<float> (Preset::lfo1LowDepth, 0.7f);
              params.setParamValue<float> (Preset::lfo2Rate, 4.5f);
              params.setParamValue<float> (Preset::lfo2Depth, 0.5f);
              params.setParamValue<int> (Preset::lfo2Waveform, 1);
              params.setParamValue<int> (Preset::filterMode, 1);
              params.setParamValue<float> (Preset::filterCutoff, 1800.0f);
              params.setParamValue<float> (Preset::filterResonance, 0.4f);
              params.setParamValue<float> (Preset::filterEnvelopeAmount, 0.5f);
              params.setParamValue<float> (Preset::filterAttackTime, 0.02f);
              params.setParamValue<float> (Preset::filterDecayTime, 0.1f);
              params.setParamValue<float> (Preset::filterSustainLevel, 0.3f);
              params.setParamValue<float> (Preset::spread, 0.6f);
              preset.setParameterRouted (Preset::volume, Preset::LFO1, true);
              preset.setParameterRouted (Preset::pitch, Preset::LFO2, true);
              preset.setParameterRouted (Preset::filterCutoff, Preset::LFO2, true);
              preset.setParameterRouted (Preset::filterResonance, Preset::ModWheel, true);
          } },

        // One voice: each note cuts the one before short (a quick fade, then the new note).
        { "monophonic", [] (Processor& p, const juce::File&)
          {
              active (p).getParams().setParamValue<bool> (Preset::polyphony, false);
          } },

        // One voice, legato, gliding from note to note.
        { "gliding", [] (Processor& p, const juce::File&)
          {
              auto& params = active (p).getParams();
              params.setParamValue<bool> (Preset::polyphony, false);
              params.setParamValue<bool> (Preset::legato, true);
              params.setParamValue<bool> (Preset::portamento, true);
              params.setParamValue<float> (Preset::portamentoAttackTime, 0.06f);
              params.setParamValue<float> (Preset::portamentoAttackCurve, 2.0f);
              params.setParamValue<float> (Preset::portamentoReleaseTime, 0.04f);
          } },

        // The time-stretcher plays the notes.
        { "time-stretched", [] (Processor& p, const juce::File&)
          {
              active (p).getParams().setParamValue<bool> (Preset::preserveSampleLength, true);
              p.createOrDestroyZtxInstancesIfNeeded();
          } },
    };

    /** What the effect chain does: bypassed as a whole, or one built-in effect switched on
        in a slot of its own. */
    struct Chain
    {
        const char* name;
        std::function<juce::PluginDescription()> effect;    // none: the chain is bypassed
    };

    void PrintTo (const Chain& chain, std::ostream* os) { *os << chain.name; }

    /** A fresh processor with the sound and the chain, rendering the passage at the block
        size. The pitch wheel is one for the whole program: each render starts it centred. */
    juce::AudioBuffer<float> play (const Setup& sound, const Chain& chain, const Passage& passage, int block)
    {
        Sandbox sandbox;
        Preset::pitchWheelValue.store (8192);
        Processor processor (false);
        prepare (processor, rate, block);
        sound.setUp (processor, sandbox.folder.get().getChildFile ("Kit"));
        settle (processor);

        if (chain.effect == nullptr)
        {
            active (processor).getParams().setParamValue<bool> (Preset::fxBypassed, true);
        }
        else
        {
            // The default chain's delay and reverb are in its first two slots, bypassed.
            auto slot = FX::addFxToChain (processor.getFxChainTree(), *chain.effect().createXml(), 2, false, false);
            EXPECT_TRUE (slot.isValid());
            FX::setBypassed (slot, false);
            settle (processor);
            EXPECT_NE (processor.getGraph().getProcessorForNode (3), nullptr) << chain.name;
        }

        // Prepared as a host prepares for its block size.
        prepare (processor, rate, block);
        return render (processor, passage.frames, passage.events(), block);
    }

    struct Difference
    {
        float largest = 0.0f;
        int firstFrame = -1;
    };

    Difference compare (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        Difference d;

        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                const auto x = a.getSample (c, i), y = b.getSample (c, i);

                // Equal values (0 and -0 among them: a voice copied into an empty buffer
                // or added to one) are the same sample.
                if (! (x == y) && d.firstFrame < 0)
                    d.firstFrame = i;

                d.largest = std::max (d.largest, std::abs (x - y));
            }
        }

        return d;
    }

    /** Renders at every block size and compares each with the render at 512 samples:
        identical, or within the tolerance when one is given. */
    void expectTheSameAtEveryBlockSize (const Setup& sound, const Chain& chain, float tolerance)
    {
        for (const auto& passage : passages)
        {
            const auto reference = play (sound, chain, passage, 512);
            ASSERT_GT (reference.getMagnitude (0, passage.frames), 0.02f) << sound.name << ", " << passage.name;

            for (const int block : blockSizes)
            {
                if (block == 512)
                    continue;

                const auto out = play (sound, chain, passage, block);
                const auto d = compare (out, reference);
                const auto where = std::string (sound.name) + ", " + chain.name + ", " + passage.name + ", blocks of "
                                 + std::to_string (block) + ": largest difference " + juce::String (d.largest).toStdString()
                                 + ", first at frame " + std::to_string (d.firstFrame);

                if (tolerance == 0.0f)
                    EXPECT_EQ (d.firstFrame, -1) << where;
                else
                    EXPECT_LE (d.largest, tolerance) << where;

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < passage.frames; ++i)
                        if (! std::isfinite (out.getSample (c, i)))
                            FAIL() << where << ": not finite at frame " << i;
            }
        }
    }
}

class BlockSizeWithChainBypassed : public ::testing::TestWithParam<Setup> {};

TEST_P (BlockSizeWithChainBypassed, TheOutputIsIdenticalAtEveryBlockSize)
{
    expectTheSameAtEveryBlockSize (GetParam(), { "chain bypassed", nullptr }, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Sounds, BlockSizeWithChainBypassed, ::testing::ValuesIn (sounds),
                          [] (const auto& info)
                          {
                              auto name = juce::String (info.param.name).removeCharacters ("-");
                              return name.toStdString();
                          });

// Through each built-in effect the notes agree within -100 dB.
class BlockSizeThroughAnEffect : public ::testing::TestWithParam<Chain> {};

TEST_P (BlockSizeThroughAnEffect, TheOutputAgreesAtEveryBlockSize)
{
    expectTheSameAtEveryBlockSize (sounds[0], GetParam(), std::pow (10.0f, -100.0f / 20.0f));

    // The effect is at work: the notes come out changed.
    const auto dry = play (sounds[0], { "chain bypassed", nullptr }, passages[0], 512);
    const auto wet = play (sounds[0], GetParam(), passages[0], 512);
    EXPECT_GT (compare (wet, dry).largest, 0.01f) << GetParam().name;
}

const Chain effects[] =
{
    { "delay", [] { return DelayAudioProcessor::getPluginDescription(); } },
    { "equaliser", [] { return ParametricEQ::getPluginDescription(); } },
    { "analogue low pass", [] { return AnalogueLpAudioProcessor::getPluginDescription(); } },
    { "reverb", [] { return ReverbAudioProcessor::getPluginDescription(); } },
    { "pitch shifter", [] { return PitchShifterAudioProcessor::getPluginDescription(); } },
    { "hybrid reverb", [] { return HybridReverbProcessor::getPluginDescription(); } },
    { "convolution reverb", [] { return ConvolutionReverbProcessor::getPluginDescription(); } },
};

INSTANTIATE_TEST_SUITE_P (Effects, BlockSizeThroughAnEffect, ::testing::ValuesIn (effects),
                          [] (const auto& info)
                          {
                              auto name = juce::String (info.param.name).removeCharacters (" ");
                              return name.toStdString();
                          });

} // namespace VirorovProcessorBlockSizeTestFile
