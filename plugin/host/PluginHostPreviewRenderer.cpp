/*
 * Turns each preset the catalogue reports into a render request for the render process. A report
 * arrives in presetAdded(), moves to the message thread if needed, and render() derives the
 * preview name, drops unusable files and hands the request to the launcher. The shared alive flag
 * links the destructor with reports still waiting in the message queue.
 */
#include "plugin/host/PluginHostPreviewRenderer.h"

#include "platform/KVPathNames.h"
#include "plugin/host/KorvanthellAudioProcessor.h"
#include "plugin/presets/PresetFile.h"

PluginHostPreviewRenderer::PluginHostPreviewRenderer (KorvanthellAudioProcessor& h) : host (h)
{
    PresetsTracker::getInstance()->addListener (this);
}

PluginHostPreviewRenderer::~PluginHostPreviewRenderer()
{
    *alive = false;

    // The tracker may already be gone at shutdown; asking without creating avoids making a new one
    // just to leave it.
    if (auto* tracker = PresetsTracker::getInstanceWithoutCreating())
        tracker->removeListener (this);
}

juce::File PluginHostPreviewRenderer::getPreviewFileFor (const juce::File& presetFile)
{
    // "Warm.abc" gives "Warm.ogg" in the same folder. "Warm.ogg" would give itself, so the result
    // is an empty file, which render() takes as a reason to stop.
    const auto preview = childOf (presetFile.getParentDirectory(), presetFile.getFileNameWithoutExtension() + ".ogg");
    return preview == presetFile ? juce::File() : preview;
}

QuietforgeIPCMessage PluginHostPreviewRenderer::makeRequest (const juce::File& presetFile, const juce::File& previewFile)
{
    // The render process serves effect chains under the protocol's name for them; the host's
    // own name ("Quietforge") would match no renderer there.
    QuietforgeIPCMessage request;
    request.setProperties (QuietforgeIPCMessage::effectChainRendererName, {}, previewFile.getFullPathName(),
                           44100.0, presetFile.getFullPathName());
    return request;
}

void PluginHostPreviewRenderer::presetAdded (PresetFile* preset)
{
    if (preset == nullptr)
        return;

    // The file is taken from the record now, so the queued call below carries its own copy and
    // never touches the record later.
    const auto presetFile = preset->GetItemAsFile (false);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        render (presetFile);
        return;
    }

    // The catalogue may report from the link's thread; processes start on the message thread.
    juce::MessageManager::callAsync ([this, token = alive, presetFile]
    {
        // The token outlives this object, so it can be read even after destruction, when it holds
        // false. It is a plain bool without a lock, which relies on the destructor running on the
        // message thread too.
        if (*token)
            render (presetFile);
    });
}

void PluginHostPreviewRenderer::render (const juce::File& presetFile)
{
    const auto previewFile = getPreviewFileFor (presetFile);

    if (! presetFile.existsAsFile() || previewFile == juce::File())
        return;

    launcher.launchChildProcessAndRender (makeRequest (presetFile, previewFile), nullptr);
}
