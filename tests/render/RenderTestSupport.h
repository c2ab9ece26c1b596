#pragma once

// Helpers of the preview-rendering tests: standard MIDI files of a given resolution, decoded
// audio files, the built Quietforge installed where the plug-in looks for it, and a library
// record that hears its render start and end.

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/PresetFile.h"
#include "render/MasterProcessorRenderer.h"
#include "support/KVTestUtils.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace rendertest
{
    /** A one-track MIDI file at ppq ticks per quarter (120 beats per minute): note 60 from beat
        `startBeat` for `beats` beats, then an end marker one beat later. */
    inline juce::File writeMidiFile (const juce::File& file, int ppq, double startBeat = 0.0, double beats = 2.0)
    {
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0.0);
        track.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), startBeat * ppq);
        track.addEvent (juce::MidiMessage::noteOff (1, 60), (startBeat + beats) * ppq);
        track.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), (startBeat + beats + 1.0) * ppq);
        track.updateMatchedPairs();

        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (ppq);
        midi.addTrack (track);

        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        midi.writeTo (out);
        return file;
    }

    /** The file's audio, or an empty buffer when it does not decode. */
    inline juce::AudioBuffer<float> decode (const juce::File& file, double* sampleRate = nullptr)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, true);

        if (sampleRate != nullptr)
            *sampleRate = reader->sampleRate;

        return audio;
    }

    /** Links the built program into the misc folder of the current home. */
    inline juce::File installQuietforge()
    {
        const auto target = PluginsManager::getMiscFolder().getChildFile ("Quietforge");
        target.getParentDirectory().createDirectory();
        juce::File (KV_QUIETFORGE_EXECUTABLE).createSymbolicLink (target, true);
        return target;
    }

    /** A catalogue record that counts what it hears of its render. */
    class ListeningRecord : public PresetFile,
                            public MasterProcessorRenderer::MasterProcessorRendererListener
    {
    public:
        explicit ListeningRecord (const juce::File& file) : PresetFile (file, {}, false) {}

        void renderingStarted() override        { ++started; PresetFile::renderingStarted(); }
        void renderingFinished() override       { ++finished; previewAtFinish = getPreviewFile(); PresetFile::renderingFinished(); }

        int started = 0, finished = 0;
        juce::File previewAtFinish;
    };

    /** The render log's text. */
    inline juce::String logText()
    {
        return PluginsManager::getMiscFolder().getChildFile ("Preview Rendering/Log.txt").loadFileAsString();
    }
}

namespace rendertest
{
    inline juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }
}
