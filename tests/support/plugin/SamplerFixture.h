#pragma once

// Instruments built in memory for the sampler's tests: sounds with sine samples, presets with
// regions, and an offline renderer that plays MIDI through the synthesiser.

#include "plugin/virorov/model/Preset.h"
#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/model/Sample.h"
#include "plugin/virorov/model/Sound.h"
#include "plugin/virorov/voice/SynthesizerWithLegatoDetection.h"
#include "support/plugin/ToneMeasure.h"

#include <memory>
#include <vector>

namespace sampler
{
    using Preset = KVVirorov::Preset;
    using Region = KVVirorov::Preset::Region;
    using Sound = KVVirorov::Sound;
    using Sample = KVVirorov::Sample;
    using uchar = unsigned char;
    using uint = unsigned int;

    /** A small effect chain standing in for the processor's default one. */
    inline const juce::XmlElement* testFilterGraph()
    {
        static const auto data = []
        {
            juce::XmlElement graph ("FILTERGRAPH");
            auto* filter = graph.createNewChildElement ("FILTER");
            filter->setAttribute ("uid", 1);
            return Preset::makeFilterGraphData (graph);
        }();

        return data.get();
    }

    /** Installs the test chain as every new preset's default effect chain. */
    struct DefaultGraph
    {
        DefaultGraph()  { Preset::setDefaultFilterGraphSource (testFilterGraph); }
        ~DefaultGraph() { Preset::setDefaultFilterGraphSource (nullptr); }
    };

    /** Adds a sine sample to the sound and answers it. */
    inline Sample* addSine (Sound& sound, const juce::String& path, double hz, double rate, int numFrames,
                            int numChannels = 2)
    {
        auto sample = std::make_unique<Sample>();
        sample->setSampleRate (rate);
        sample->setBitsPerSample (24);
        sample->setPath (path);
        sample->setData (tone::sine (hz, rate, numFrames, numChannels));
        auto* raw = sample.get();
        sound.addSample (std::move (sample));
        return raw;
    }

    /** A region of the whole keyboard on the sample, with the given root key. */
    inline std::unique_ptr<Region> regionFor (const Sample* sample, int rootKey, int keyLow = 0, int keyHigh = 127)
    {
        auto region = std::make_unique<Region>();
        region->setSample (sample);
        auto& p = region->getParams();
        p.setParamValue<uchar> (Region::rootKey, (uchar) rootKey);
        p.setParamValue<uchar> (Region::keyLow, (uchar) keyLow);
        p.setParamValue<uchar> (Region::keyHigh, (uchar) keyHigh);
        return region;
    }

    /** A new preset of the sound with one region on the sample, appended to the sound. */
    inline Preset& addPreset (Sound& sound, const juce::String& name, const Sample* sample, int rootKey = 69)
    {
        auto preset = std::make_unique<Preset> (sound);
        preset->setName (name);
        preset->addRegion (regionFor (sample, rootKey));
        auto& raw = *preset;
        sound.addPreset (std::move (preset));
        return raw;
    }

    /** A sound with one sine sample and a preset of one region on it (root key 69), with the
        test chain as the preset's effect chain. By default a second of 441 Hz at 44.1 kHz:
        441 Hz has a period of exactly 100 frames there, so loops of whole periods join without
        a phase jump. */
    struct Instrument
    {
        DefaultGraph graph;
        Sound sound;
        Sample* sample = nullptr;
        Preset* preset = nullptr;

        explicit Instrument (int numFrames = 44100, double sampleRate = 44100.0, double hz = 441.0)
        {
            sample = addSine (sound, "0", hz, sampleRate, numFrames);
            preset = &addPreset (sound, "Test", sample, 69);
        }

        Region& region() const { return *preset->getRegion (0); }
        TypedParamArray& regionParams() const { return region().getParams(); }
        TypedParamArray& presetParams() const { return preset->getParams(); }
    };

    /** The preset as its file would hold it. */
    inline juce::String xmlOf (const Preset& preset)
    {
        juce::XmlElement element (Preset::getPresetXmlTag());
        preset.writeToXml (&element);
        return element.toString();
    }

    /** Plays MIDI through a synthesiser with the preset's regions as sounds, offline. */
    struct Renderer
    {
        KVVirorov::SynthesizerWithLegatoDetection synth;
        Preset* preset = nullptr;
        double rate = 44100.0;
        int blockSize = 512;

        explicit Renderer (Preset& p, double sampleRate = 44100.0) : preset (&p), rate (sampleRate)
        {
            synth.setCurrentPlaybackSampleRate (rate);
            useRegionsOf (p);
        }

        void useRegionsOf (Preset& p)
        {
            preset = &p;
            p.sortRegionsByRootNote();

            for (int i = 0; i < synth.getNumVoices(); ++i)
                synth.getNoteVoice (i)->forceSettle();

            synth.clearSounds();

            for (auto* region : p.getRegions())
                synth.addSound (region);
        }

        /** Renders numFrames frames with the events (positions in frames from the start of
            this call) into a new buffer of the given channel count. */
        juce::AudioBuffer<float> render (int numFrames, const juce::MidiBuffer& events = {}, int numChannels = 2)
        {
            juce::AudioBuffer<float> out (numChannels, numFrames);
            out.clear();
            renderInto (out, events);
            return out;
        }

        void renderInto (juce::AudioBuffer<float>& out, const juce::MidiBuffer& events)
        {
            renderBlocks (out, splitIntoBlocks (events, out.getNumSamples()));
        }

        /** The events of each block (the synthesiser takes every event of the buffer it is
            given as one of that block's); positions stay those of the whole render. */
        std::vector<juce::MidiBuffer> splitIntoBlocks (const juce::MidiBuffer& events, int numFrames) const
        {
            std::vector<juce::MidiBuffer> blocks;

            for (int start = 0; start < numFrames; start += blockSize)
            {
                blocks.emplace_back();
                blocks.back().addEvents (events, start, std::min (blockSize, numFrames - start), 0);
                blocks.back().ensureSize (4096);
            }

            return blocks;
        }

        /** Renders prepared blocks; allocates nothing of its own. */
        void renderBlocks (juce::AudioBuffer<float>& out, const std::vector<juce::MidiBuffer>& blocks)
        {
            int start = 0;

            for (const auto& block : blocks)
            {
                const auto n = std::min (blockSize, out.getNumSamples() - start);
                synth.renderNextBlock (out, block, start, n, preset);
                start += n;
            }
        }
    };

    inline void noteOn (juce::MidiBuffer& events, int frame, int note, float velocity = 1.0f, int channel = 1)
    {
        events.addEvent (juce::MidiMessage::noteOn (channel, note, velocity), frame);
    }

    inline void noteOff (juce::MidiBuffer& events, int frame, int note, int channel = 1)
    {
        events.addEvent (juce::MidiMessage::noteOff (channel, note), frame);
    }

    /** The frequency of MIDI note n. */
    inline double hzOf (int note)
    {
        return 440.0 * std::pow (2.0, (note - 69) / 12.0);
    }
}
