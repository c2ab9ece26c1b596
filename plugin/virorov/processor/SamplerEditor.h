#pragma once

// The processor's side of its main editor. The editor (plugin/ui/editor) shows the processor
// and so depends on it; the processor reaches the editor only through what is declared here,
// which the editor's folder defines.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class PresetFile;

namespace KVVirorov
{
    class VirorovAudioProcessor;

    /** What the processor asks of its open main editor. */
    class SamplerEditor
    {
    public:
        virtual ~SamplerEditor() = default;

        /** Loads the record's instrument (the editor's own way of doing it). */
        virtual void loadAudio (std::shared_ptr<PresetFile> record) = 0;

        /** Shows the instrument's library properties (favourite, rating) again. */
        virtual void updateSoundProperties() = 0;
    };

    /** A new main editor for the processor, named "VirorovMainEditor". Defined with the editor. */
    juce::AudioProcessorEditor* createVirorovMainEditor (VirorovAudioProcessor& processor);
}
