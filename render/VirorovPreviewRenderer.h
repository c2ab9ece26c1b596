#pragma once

// The plug-in side of preview rendering for one sampler processor: the preview MIDI (its
// manager, saved with the processor's host state) and the request to render the current
// instrument's active preset into "<sound>-<preset>.ogg" beside the instrument file, in a
// "Quietforge" child process.
//
// The instrument's catalogue record hears the render start and end. It takes the file as its
// preview only when the file was written after the render started, so a failed render never
// passes an older file off as the new preview.

#include "render/MasterProcessorRenderer.h"
#include "render/PreviewRendererManager.h"
#include "render/PreviewSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace KVVirorov
{
    class VirorovPreviewRenderer
    {
    public:
        /** With the default preview MIDI files, when their folder exists: all of them, or only
            "C3" when it is among them. */
        explicit VirorovPreviewRenderer (PreviewSource& p);
        ~VirorovPreviewRenderer();

        void setManager (std::unique_ptr<PreviewRendererManager> newManager);
        PreviewRendererManager& getManager() noexcept                   { return *manager; }

        /** The settings: "PreviewManagerState" with the files and the sequence. */
        std::unique_ptr<juce::XmlElement> getState() const              { return manager->getState(); }

        /** Restores the settings from the element that holds "PreviewManagerState". */
        void setState (const juce::XmlElement& element)                 { manager->setState (element); }

        /** The preview beside the instrument file: "<sound>-<preset>.ogg" (the extension
            replaces anything after the last dot of that name). Characters that cannot stand
            in a file name are left out of the name; an invalid file when no legal name is
            left. */
        static juce::File getPreviewFileFor (const juce::File& soundFile, const juce::String& presetName);

        /** Starts the render of the active preset: false when the instrument file does not
            exist, no legal preview name can be made or the render process cannot be started.
            A render process that is missing, does not start or writes no preview is reported
            to the source (previewRenderingFailed). */
        bool renderPreview();

        /** Opens the settings window next to the component. */
        void showManagerOptionsMenu (juce::Component* component)        { manager->showOptionsWindow (component); }

        void importMidiFiles (const juce::Array<juce::File>& files)     { manager->importMidiFiles (files); }
        void selectFileWithName (const juce::String& name)             { manager->selectFileWithName (name); }

        const juce::Array<juce::File>& getMidiFiles() const noexcept    { return manager->getMidiFiles(); }
        const juce::Array<int>& getSequence() const noexcept            { return manager->getSequence(); }

        MasterProcessorRenderer& getLauncher() noexcept                 { return launcher; }

        /** Whether the file was last written at or after the time (to the nanosecond the file
            system keeps). */
        static bool isWrittenSince (const juce::File& file, juce::int64 startNanoseconds);
        static juce::int64 nowNanoseconds();

    private:
        class RenderWatch;

        PreviewSource& processor;
        std::unique_ptr<PreviewRendererManager> manager;

        // Before the launcher: its running children refer to the watches and go first.
        juce::OwnedArray<RenderWatch> watches;
        MasterProcessorRenderer launcher;

        JUCE_DECLARE_NON_COPYABLE (VirorovPreviewRenderer)
    };
}
