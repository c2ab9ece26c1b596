#include "plugin/ui/editor/VirorovMainEditor.h"

#include "plugin/presets/PresetFile.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"

namespace KVVirorov
{
    juce::AudioProcessorEditor* createVirorovMainEditor (VirorovAudioProcessor& processor)
    {
        auto* editor = new VirorovMainEditor (processor);
        editor->setName ("VirorovMainEditor");
        return editor;
    }

    VirorovMainEditor::VirorovMainEditor (VirorovAudioProcessor& p)
        : juce::AudioProcessorEditor (p), processor (p)
    {
        setSize (1000, 640);
    }

    VirorovMainEditor::~VirorovMainEditor() = default;

    void VirorovMainEditor::loadAudio (std::shared_ptr<PresetFile> record)
    {
        if (record == nullptr)
            return;

        // Either way the processor loads it with the record, so the record stays the current
        // one and a restored host state waiting for this instrument is applied.
        processor.loadSound (std::move (record));
    }

    void VirorovMainEditor::paint (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (33, 33, 33));
    }
}
