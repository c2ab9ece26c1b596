// The sampler processor's saved host state: which instrument file is loaded (with its library
// id), the active preset with its current content, and the preview settings.
//
// A restored state may have to wait for its instrument: a missing file is asked of the
// catalogue's automatic download, and the state's preset is applied once the file is loaded.
// Until then the state stays the processor's state, so a host that saves again meanwhile keeps
// the instrument it is waiting for.

#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetsTracker.h"
#include "platform/KVSafeXml.h"
#include "render/VirorovPreviewRenderer.h"

namespace KVVirorov
{
    namespace
    {
        const juce::Identifier fileTag ("file"), soundfilePath ("soundfilePath"), soundfileId ("soundfileId"),
                               valueAttribute ("value"), previewRenderingState ("previewRenderingState");
    }

    bool VirorovAudioProcessor::saveSoundForState()
    {
        // An imported audio or SFZ file, or an instrument file that has gone, is saved as an
        // instrument of its own in the instruments folder first, so the state can name it.
        if (soundFile.getFullPathName().isEmpty()
            || (soundFile.hasFileExtension (Sound::fileExtension) && soundFile.existsAsFile()))
            return false;

        const auto file = makeNewInstrumentFile (soundFile.getFileNameWithoutExtension());
        return file != juce::File() && saveCurrentSound (file);
    }

    void VirorovAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
    {
        // Still waiting for the instrument of a restored state: that state is ours unchanged.
        if (pendingState != nullptr && stateClientPresetFile != nullptr
            && currentClientPresetFile == stateClientPresetFile)
        {
            copyXmlToBinary (*pendingState, destination);
            return;
        }

        saveSoundForState();

        juce::XmlElement root (getStateHeader());

        if (soundFile.existsAsFile())
        {
            auto* file = root.createNewChildElement (fileTag.toString());
            file->setAttribute (soundfilePath, soundFile.getFullPathName());

            if (currentClientPresetFile != nullptr)
                file->setAttribute (soundfileId, currentClientPresetFile->getID());
        }

        const auto preset = getActivePreset();

        if (sound != nullptr && preset != nullptr)
        {
            saveFxGraphState (*preset);

            auto* active = root.createNewChildElement (getActivePresetXMLTag());
            active->setAttribute (valueAttribute, sound->getActivePresetIndex());
            preset->writeToXml (active->createNewChildElement (Preset::getPresetXmlTag()));
        }

        if (previewRenderer != nullptr)
            if (auto state = previewRenderer->getState())
                root.createNewChildElement (previewRenderingState.toString())->addChildElement (state.release());

        copyXmlToBinary (root, destination);
    }

    void VirorovAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
    {
        PresetsTracker::getInstance()->stopAutoPullTimer();

        // A new state ends the wait for the instrument of an earlier one.
        stateClientPresetFile.reset();

        // The host hands back whatever a project file holds: read it as outside XML.
        juce::String error;
        pendingState = (data != nullptr && sizeInBytes > 0)
                           ? KVSafeXml::parseBinaryState (data, (size_t) sizeInBytes, error) : nullptr;

        // Not the sampler's state: nothing to restore.
        if (pendingState == nullptr || ! pendingState->hasTagName (getStateHeader()))
        {
            pendingState.reset();
            return;
        }

        if (auto* preview = pendingState->getChildByName (previewRenderingState))
            if (previewRenderer != nullptr)
                previewRenderer->setState (*preview);

        auto* file = pendingState->getChildByName (fileTag);

        if (file == nullptr)
        {
            // Saved with the built-in instrument (it has no file): that instrument comes back
            // with every edit the state holds.
            const auto state = std::move (pendingState);

            if (soundFile != juce::File())
                loadDefaultSound();

            applyStatePreset (*state, true);
            return;
        }

        // Only a full path can name the instrument; anything else is damaged.
        const auto path = file->getStringAttribute (soundfilePath);

        if (! juce::File::isAbsolutePath (path))
        {
            pendingState.reset();
            return;
        }

        auto record = std::make_shared<PresetFile> (juce::File (path), juce::Array<const juce::PluginDescription*>(), false);
        record->setID (file->getIntAttribute (soundfileId, 0));
        stateClientPresetFile = record;
        currentClientPresetFile = record;

        if (record->GetItemAsFile (false).existsAsFile())
        {
            loadSound (record);
            return;
        }

        // The instrument is not on this machine: the state's parameters are in use at once
        // (the host shows and automates them), the catalogue is asked for the file, and the
        // whole state is applied when it arrives.
        applyStatePreset (*pendingState, false);
        PresetsTracker::getInstance()->addFileToAutoPull (record);

        const juce::File missing (path);
        postNotice ("Instrument missing",
                    "The instrument \"" + missing.getFileNameWithoutExtension() + "\" of this session is not on this computer ("
                        + missing.getFullPathName() + "). Its saved settings are in use; the instrument loads once it has been downloaded.");
    }

    bool VirorovAudioProcessor::applyStatePreset (const juce::XmlElement& state, bool wholePreset)
    {
        auto* active = state.getChildByName (getActivePresetXMLTag());
        auto* content = active != nullptr ? active->getChildByName (Preset::getPresetXmlTag()) : nullptr;
        const auto current = getActivePreset();

        if (content == nullptr || sound == nullptr || current == nullptr)
            return false;

        if (! wholePreset)
        {
            // Only the parameter values: the regions and the chain belong to the instrument
            // that is still missing.
            Preset withValues (*current);

            if (! withValues.readParamData (*content))
                return false;

            return setActivePreset (&withValues);
        }

        const auto index = active->getIntAttribute (valueAttribute, 0);
        auto preset = std::make_unique<Preset> (*sound);

        if (index != sound->getActivePresetIndex())
            sound->setActivePreset (index);

        // The edits saved with the host project go over the preset of the instrument file;
        // when they cannot be read, the saved preset of the file at least is the one in use.
        if (preset->readFromXml (*content))
            return setActivePreset (preset.get());

        return sound->getActivePresetIndex() == index && setActivePreset (index);
    }

    void VirorovAudioProcessor::applyPendingState()
    {
        // Only the load of the state's own instrument consumes the state.
        if (pendingState == nullptr || sound == nullptr || stateClientPresetFile == nullptr
            || currentClientPresetFile != stateClientPresetFile
            || soundFile != stateClientPresetFile->GetItemAsFile (false))
            return;

        const auto state = std::move (pendingState);
        applyStatePreset (*state, true);
    }
}
