#pragma once

// Previews of channel presets: for every channel preset (an effect-chain graph file) that joins
// the catalogue, a render request to the render process, which loads the graph into an
// effects-chain host and renders it. The preview goes beside the preset, named after it with
// the extension ".ogg"; it never replaces the preset itself.

#include "plugin/presets/PresetsTracker.h"
#include "render/MasterProcessorRenderer.h"

#include <memory>

class KorvanthellAudioProcessor;

class PluginHostPreviewRenderer : public PresetsTracker::Listener
{
public:
    /** Listens to the catalogue. */
    explicit PluginHostPreviewRenderer (KorvanthellAudioProcessor& host);

    /** Stops listening and ends the render processes still running. */
    ~PluginHostPreviewRenderer() override;

    /** Starts the render of the record's channel preset (from another thread, on the message
        thread soon after); nothing happens when the record has no file, no preview name can
        be made or the render process is missing. */
    void presetAdded (PresetFile* preset) override;

    /** The preview of a channel preset: beside it, its name with ".ogg"; an invalid file for a
        preset that is itself named ".ogg" or has no name. */
    static juce::File getPreviewFileFor (const juce::File& presetFile);

    /** The request for a channel preset: the effect-chain renderer, no MIDI (the render process
        plays its default note), 44100 Hz. */
    static QuietforgeIPCMessage makeRequest (const juce::File& presetFile, const juce::File& previewFile);

    MasterProcessorRenderer& getLauncher() noexcept         { return launcher; }

private:
    void render (const juce::File& presetFile);

    MasterProcessorRenderer launcher;
    KorvanthellAudioProcessor& host;
    std::shared_ptr<bool> alive { std::make_shared<bool> (true) };

    JUCE_DECLARE_NON_COPYABLE (PluginHostPreviewRenderer)
};
