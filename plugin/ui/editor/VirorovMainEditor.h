#pragma once

// The sampler's main editor. So far it is the frame the processor creates and the way the
// processor hands it an instrument to load; the waveform, mapping, keyboard and effect views
// come with the editor's own work.

#include "plugin/virorov/processor/SamplerEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace KVVirorov
{
    class VirorovMainEditor : public juce::AudioProcessorEditor,
                              public SamplerEditor
    {
    public:
        explicit VirorovMainEditor (VirorovAudioProcessor& processor);
        ~VirorovMainEditor() override;

        /** Loads the record's instrument when its file is here; otherwise asks the processor,
            which requests the download. Nothing for null. */
        void loadAudio (std::shared_ptr<PresetFile> record) override;

        void paint (juce::Graphics&) override;

    private:
        VirorovAudioProcessor& processor;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VirorovMainEditor)
    };
}
