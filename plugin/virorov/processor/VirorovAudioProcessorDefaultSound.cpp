// The instrument a sampler plays before any other is loaded: "First Synth", one looped tone
// over the whole keyboard. It is made in memory rather than read from a file, so it is there
// on any machine and needs no resources.

#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/model/Sample.h"

#include <cmath>

namespace KVVirorov
{
    namespace
    {
        constexpr double firstSynthRate = 44100.0;
        constexpr double firstSynthHz = 440.0;      // A4, the region's root key
        constexpr int firstSynthRootKey = 69;
        // The loop is exactly 440 periods, so its turn is seamless; it begins half a second in,
        // so that the preset's loop crossfade (0.3 s by default, longer at higher playback rates
        // since it counts the voice's frames) has the same tone to fade in from.
        constexpr int loopStartFrames = 22050;
        constexpr int loopEndFrames = loopStartFrames + 44100;

        /** A soft tone: the fundamental with a little of the second and third harmonics. One
            frame more than the loop's end, since the last frame of a sample is not played. */
        juce::AudioBuffer<float> makeFirstSynthTone()
        {
            juce::AudioBuffer<float> tone (2, loopEndFrames + 1);

            for (int i = 0; i < tone.getNumSamples(); ++i)
            {
                const auto x = 2.0 * juce::MathConstants<double>::pi * firstSynthHz * i / firstSynthRate;
                const auto v = (float) (0.5 * std::sin (x) + 0.12 * std::sin (2.0 * x) + 0.05 * std::sin (3.0 * x));
                tone.setSample (0, i, v);
                tone.setSample (1, i, v);
            }

            return tone;
        }

        std::unique_ptr<Sound> makeFirstSynth()
        {
            auto sound = std::make_unique<Sound>();

            auto sample = std::make_unique<Sample>();
            sample->setSampleRate (firstSynthRate);
            sample->setBitsPerSample (24);
            sample->setPath ("First Synth");
            sample->setData (makeFirstSynthTone());
            const auto* samplePointer = sample.get();
            sound->addSample (std::move (sample));

            auto region = std::make_unique<Preset::Region>();
            region->setSample (samplePointer);
            auto& p = region->getParams();
            using uchar = unsigned char;
            p.setParamValue<uchar> (Preset::Region::keyLow, (uchar) 0);
            p.setParamValue<uchar> (Preset::Region::keyHigh, (uchar) 127);
            p.setParamValue<uchar> (Preset::Region::rootKey, (uchar) firstSynthRootKey);
            p.setParamValue<unsigned int> (Preset::Region::start, 0u);
            p.setParamValue<unsigned int> (Preset::Region::end, (unsigned int) loopEndFrames);
            p.setParamValue<unsigned int> (Preset::Region::loopStart, (unsigned int) loopStartFrames);
            p.setParamValue<unsigned int> (Preset::Region::loopEnd, (unsigned int) loopEndFrames);
            region->setLoopMode (Preset::Region::Continuous);
            p.setParamValue<bool> (Preset::Region::searchZeroCrossings, false);

            auto preset = std::make_unique<Preset> (*sound);
            preset->setName ("First Synth");
            preset->addRegion (std::move (region));
            sound->addPreset (std::move (preset));
            sound->setActivePreset (0);
            return sound;
        }
    }

    bool VirorovAudioProcessor::loadDefaultSound()
    {
        auto firstSynth = makeFirstSynth();

        if (firstSynth == nullptr || firstSynth->getNumPresets() == 0)
            return false;

        // Not a file: the host state names no instrument for it.
        setCurrentSound (std::move (firstSynth), juce::File());
        return sound != nullptr;
    }
}
