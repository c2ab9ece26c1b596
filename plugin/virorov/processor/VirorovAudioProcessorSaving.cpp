// The sampler processor's saving: presets beside their instrument, instruments into the user's
// instruments folder, and the announcement of new instruments to the catalogue and the
// desktop application.

#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetsTracker.h"
#include "plugin/presets/VirorovInstrumentList.h"

namespace KVVirorov
{
    namespace
    {
        /** A name that stays one folder or file name inside its parent. */
        juce::String singleComponentName (const juce::String& name, const juce::String& fallback)
        {
            const auto legal = juce::File::createLegalFileName (name).trim();

            if (legal.isEmpty() || legal.containsOnly ("."))
                return fallback;

            return legal;
        }
    }

    juce::File VirorovAudioProcessor::getLocalInstrumentsPath() const
    {
        auto* manager = PluginsManager::getInstance();
        const auto path = manager != nullptr ? manager->getInstrumentsFolder() : juce::String();

        // Until the desktop link names the user's folders there is nowhere to save to.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    bool VirorovAudioProcessor::saveCurrentPreset (const juce::String&)
    {
        if (sound == nullptr || sound->getNumPresets() == 0)
            return false;

        if (! soundFile.existsAsFile())
            return saveCurrentSound (soundFile.getFileNameWithoutExtension());

        saveActivePresetToSound();

        // The file name the sound gives the preset: legal, and distinct from its siblings'.
        const auto fileName = sound->getPresetFileNames()[sound->getActivePresetIndex()];

        if (fileName.isEmpty())
            return false;

        return sound->saveCurrentPresetToFile (soundFile.getSiblingFile (fileName + Sound::filePresetExtension));
    }

    juce::File VirorovAudioProcessor::makeNewInstrumentFile (const juce::String& name) const
    {
        const auto instruments = getLocalInstrumentsPath();

        if (instruments == juce::File())
            return {};

        // A folder of its own, numbered when the name is taken: "Pad", "Pad (2)", "Pad (3)".
        const auto base = singleComponentName (name, "New Sound");
        auto folder = instruments.getChildFile (base);

        for (int number = 2; folder.exists(); ++number)
            folder = instruments.getChildFile (base + " (" + juce::String (number) + ")");

        return folder.getChildFile (folder.getFileName() + Sound::fileExtension);
    }

    bool VirorovAudioProcessor::saveCurrentSound (const juce::String& name)
    {
        if (juce::File::isAbsolutePath (name))
            return saveCurrentSound (juce::File (name));

        const auto file = makeNewInstrumentFile (name);
        return file != juce::File() && saveCurrentSound (file);
    }

    bool VirorovAudioProcessor::saveCurrentSound (const juce::File& file)
    {
        if (sound == nullptr || sound->getNumPresets() == 0 || file == juce::File())
            return false;

        const auto parent = file.getParentDirectory();

        if (! parent.isDirectory() && ! parent.createDirectory())
            return false;

        saveActivePresetToSound();

        if (! sound->saveToFile (file))
            return false;

        soundFile = file;
        updateHostDisplay();
        announceNewInstrument (file);
        return true;
    }

    void VirorovAudioProcessor::announceNewInstrument (const juce::File& file)
    {
        auto* catalogue = PresetsTracker::getInstance();

        if (auto known = catalogue->getInstrumentAtPath (file); known != nullptr && known->getID() > 0)
            return;

        const juce::Array<const juce::PluginDescription*> plugins { VirorovInstrumentList::virorovDescr };
        auto record = std::make_shared<PresetFile> (file, plugins, false);
        Record filed;
        catalogue->addPreset (record, &filed);

        currentClientPresetFile = filed != nullptr ? filed : record;
        currentClientPresetFile->setPlugins (plugins);

        // The desktop application hears of the new file after this call has returned.
        juce::MessageManager::callAsync ([path = file.getFullPathName(), announced = currentClientPresetFile]
        {
            auto* manager = PluginsManager::getInstanceWithoutCreating();

            if (auto* client = manager != nullptr ? manager->getInterProcessConnection() : nullptr)
                client->addFileToLib (path, { VirorovInstrumentList::virorovDescr }, announced.get());
        });
    }
}
