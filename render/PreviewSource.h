#pragma once

// What preview rendering needs of a sampler: the instrument file, its active preset and the
// catalogue record of the instrument. The sampler processor provides it; the renderer needs
// nothing else of the processor.

#include <juce_core/juce_core.h>

#include <memory>

class PresetFile;

namespace KVVirorov
{
    class Preset;

    class PreviewSource
    {
    public:
        virtual ~PreviewSource() = default;

        /** The file the current instrument was loaded from or saved to. */
        virtual const juce::File& getSoundFile() const noexcept = 0;

        /** The active preset, or null; the copy keeps it alive while it is used. */
        virtual std::shared_ptr<Preset> getActivePreset() const = 0;

        /** The catalogue's record of the current instrument, or null. */
        virtual PresetFile* getCurrentClientPresetFile() const noexcept = 0;

        /** The same record, shared: a render keeps it until it has ended, whatever becomes
            of the instrument meanwhile. */
        virtual std::shared_ptr<PresetFile> getCurrentClientRecord() const = 0;

        /** A preview could not be rendered (the render process is missing, would not start
            or failed); the message says why, for the user. */
        virtual void previewRenderingFailed (const juce::String& message) = 0;
    };
}
