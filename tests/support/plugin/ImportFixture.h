#pragma once

// Files and instruments for the import and slicing tests: sine and click files written as
// real WAV files, SFZ files beside them, what an importer hands to the processor, and what a
// key plays.

#include "plugin/virorov/import/AudioImporter.h"
#include "plugin/virorov/import/SampleFileReader.h"
#include "plugin/virorov/import/SfzParser.h"
#include "support/plugin/DetectorAudio.h"
#include "support/plugin/SamplerFixture.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

namespace importing
{
    using namespace sampler;
    using KVVirorov::AudioImporter;
    using KVVirorov::SampleFileReader;
    using KVVirorov::SfzParser;

    /** Writes a 16-bit WAV of a sine (one channel unless asked) and answers the file. */
    inline juce::File writeSine (const juce::File& file, double hz, double rate = 44100.0, double seconds = 0.5,
                                 const juce::StringPairArray& metadata = {}, int channels = 1)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (kvtest::writeWav (file, tone::sine (hz, rate, (int) (seconds * rate), channels), rate, metadata))
            << file.getFullPathName();
        return file;
    }

    /** What an importer hands to the processor. */
    struct Receiver
    {
        std::unique_ptr<Sound> sound;
        juce::File file;
        int calls = 0;

        AudioImporter::SoundReceiver callback()
        {
            return [this] (std::unique_ptr<Sound> s, const juce::File& f)
            {
                sound = std::move (s);
                file = f;
                ++calls;
            };
        }

        Preset& preset() const { return *sound->getPreset (0); }
    };

    inline int param (const Region& region, int index)
    {
        return region.getParams().getParamValue<uchar> (index);
    }

    inline uint marker (const Region& region, int index)
    {
        return region.getParams().getParamValue<uint> (index);
    }

    inline float value (const Region& region, int index)
    {
        return region.getParams().getParamValue<float> (index);
    }

    /** The first region whose root key is the given one, or null. */
    inline Region* regionOnRoot (const Preset& preset, int root)
    {
        for (auto* region : preset.getRegions())
            if (param (*region, Region::rootKey) == root)
                return region;

        return nullptr;
    }

    /** The frequency a key sounds at when played alone at the velocity (0 for silence). */
    inline double playedHz (Preset& preset, int note, float velocity = 0.8f)
    {
        const double rate = 44100.0;
        Renderer renderer (preset, rate);
        juce::MidiBuffer events;
        noteOn (events, 0, note, velocity);
        const auto out = renderer.render ((int) (0.3 * rate), events);

        if (tone::rms (out, 0, (int) (0.05 * rate), (int) (0.25 * rate)) < 1.0e-3)
            return 0.0;

        return tone::frequencyOf (out, 0, (int) (0.05 * rate), (int) (0.25 * rate), rate);
    }

    /** A file of the given bytes. */
    inline juce::File writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        return file;
    }

    /** An SFZ file and its samples in a temporary folder. */
    struct SfzFolder
    {
        DefaultGraph graph;
        kvtest::TempFolder folder;

        juce::File sample (const juce::String& path, double frequency = 441.0, double seconds = 0.2,
                           const juce::StringPairArray& metadata = {})
        {
            return writeSine (folder.get().getChildFile (path), frequency, 44100.0, seconds, metadata);
        }

        juce::File text (const juce::String& path, const juce::String& content)
        {
            const auto file = folder.get().getChildFile (path);
            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (file.replaceWithText (content));
            return file;
        }

        std::unique_ptr<Sound> load (const juce::String& content, const juce::String& name = "test.sfz")
        {
            parser = std::make_unique<SfzParser>();
            auto sound = parser->load (text (name, content));
            EXPECT_NE (sound, nullptr);
            return sound;
        }

        juce::String problems() const { return parser->getProblems().joinIntoString ("\n"); }

        std::unique_ptr<SfzParser> parser;
    };

    inline Preset& presetOf (const std::unique_ptr<Sound>& sound)
    {
        return *sound->getPreset (0);
    }
}
