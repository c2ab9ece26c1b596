#pragma once

// The plug-in side of preview rendering for one sampler processor: the preview settings (the
// MIDI files a preview plays, and which of them in what order), saved with the processor's
// host state, and the request to render the current instrument's active preset beside its
// instrument file.
//
// So far the settings and the naming of the preview file are here; the render launcher and the
// settings window come with the render process. Until then renderPreview starts nothing and
// says so (false), and the options window does not open.

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/virorov/model/Preset.h"
#include "render/PreviewSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace KVVirorov
{
    class VirorovPreviewRenderer
    {
    public:
        /** With the default preview MIDI files, when the folder exists: all of them, or only
            "C3" when it is among them. */
        explicit VirorovPreviewRenderer (PreviewSource& p) : processor (p)
        {
            const auto folder = PluginsManager::getMiscFolder().getChildFile ("Preview Rendering")
                                                               .getChildFile ("Default Midi Files");

            if (folder.isDirectory())
            {
                importMidiFiles (folder.findChildFiles (juce::File::findFiles, true, "*.mid"));
                selectFileWithName ("C3");
            }
        }

        /** The preview settings: "PreviewManagerState" with the files ("MidiFiles") and the
            sequence ("MidiInputSequence"), as attributes "N0", "N1", ... */
        std::unique_ptr<juce::XmlElement> getState() const
        {
            auto state = std::make_unique<juce::XmlElement> ("PreviewManagerState");
            auto* files = state->createNewChildElement ("MidiFiles");
            auto* order = state->createNewChildElement ("MidiInputSequence");

            for (int i = 0; i < midiFiles.size(); ++i)
                files->setAttribute ("N" + juce::String (i), midiFiles.getReference (i).getFullPathName());

            for (int i = 0; i < sequence.size(); ++i)
                order->setAttribute ("N" + juce::String (i), sequence.getUnchecked (i));

            return state;
        }

        /** Restores the settings from the element that holds "PreviewManagerState". Files that
            no longer exist are skipped, and so are sequence entries that point at no file; a
            missing list stays as it was. */
        void setState (const juce::XmlElement& element)
        {
            auto* state = element.getChildByName ("PreviewManagerState");

            if (state == nullptr)
                return;

            if (auto* files = state->getChildByName ("MidiFiles"))
            {
                midiFiles.clear();

                for (int i = 0; i < files->getNumAttributes(); ++i)
                {
                    const auto path = files->getStringAttribute ("N" + juce::String (i));

                    if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
                        midiFiles.add (juce::File (path));
                }
            }

            if (auto* order = state->getChildByName ("MidiInputSequence"))
            {
                sequence.clear();

                for (int i = 0; i < order->getNumAttributes(); ++i)
                {
                    const auto index = order->getIntAttribute ("N" + juce::String (i), -1);

                    if (juce::isPositiveAndBelow (index, midiFiles.size()) && ! sequence.contains (index))
                        sequence.add (index);
                }
            }
        }

        /** The preview beside the instrument file: "<sound>-<preset>.ogg" (the extension
            replaces anything after the last dot of that name). */
        static juce::File getPreviewFileFor (const juce::File& soundFile, const juce::String& presetName)
        {
            return soundFile.getParentDirectory()
                            .getChildFile (soundFile.getFileNameWithoutExtension() + "-" + presetName)
                            .withFileExtension (".ogg");
        }

        /** False when the instrument file does not exist. Otherwise the instrument's catalogue
            record learns where its preview will be, and the render would start; without the
            render launcher nothing starts, and the answer is false. */
        bool renderPreview()
        {
            const auto soundFile = processor.getSoundFile();
            const auto preset = processor.getActivePreset();

            if (! soundFile.existsAsFile() || preset == nullptr)
                return false;

            if (auto* record = processor.getCurrentClientPresetFile())
                record->setPreviewFile (getPreviewFileFor (soundFile, preset->getName()));

            return false;
        }

        /** Opens the settings window next to the component (not built yet: nothing opens). */
        void showManagerOptionsMenu (juce::Component*) {}

        void importMidiFiles (const juce::Array<juce::File>& files)
        {
            sequence.clear();

            for (const auto& file : files)
            {
                if (file.getFileExtension() == ".mid")
                {
                    midiFiles.add (file);
                    sequence.add (midiFiles.size() - 1);
                }
            }
        }

        void selectFileWithName (const juce::String& name)
        {
            for (int i = 0; i < midiFiles.size(); ++i)
            {
                if (midiFiles.getReference (i).getFileNameWithoutExtension() == name)
                {
                    sequence.clearQuick();
                    sequence.add (i);
                    return;
                }
            }
        }

        const juce::Array<juce::File>& getMidiFiles() const noexcept    { return midiFiles; }
        const juce::Array<int>& getSequence() const noexcept            { return sequence; }

    private:
        PreviewSource& processor;
        juce::Array<juce::File> midiFiles;
        juce::Array<int> sequence;

        JUCE_DECLARE_NON_COPYABLE (VirorovPreviewRenderer)
    };
}
