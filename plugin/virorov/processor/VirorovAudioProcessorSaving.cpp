// The sampler processor's saving: presets beside their instrument, instruments into the user's
// instruments folder, and the announcement of new instruments to the catalogue and the
// desktop application.

#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetsTracker.h"
#include "plugin/presets/VirorovInstrumentList.h"
#include "platform/KVPathNames.h"

namespace KVVirorov
{
    namespace
    {
        /** A name that stays one folder or file name inside its parent, with room left for a
            number and the instrument's extension. A leading "~" goes: the framework reads "~"
            and "~user" as home folders. */
        juce::String singleComponentName (const juce::String& name, const juce::String& fallback)
        {
            auto legal = juce::File::createLegalFileName (name).trimCharactersAtStart ("~").trim();

            while (legal.getNumBytesAsUTF8() > 200)
                legal = legal.dropLastCharacters (1).trimEnd();

            if (legal.containsOnly (".") || ! isSinglePathComponent (legal))
                return fallback;

            return legal;
        }
    }

    juce::File VirorovAudioProcessor::getLocalInstrumentsPath() const
    {
        auto* manager = PluginsManager::getInstance();
        const auto path = manager != nullptr ? manager->getInstrumentsFolder() : juce::String();

        // Until the desktop link names the user's folders there is nowhere to save to.
        return path.startsWithChar ('/') ? juce::File (path) : juce::File();
    }

    bool VirorovAudioProcessor::saveCurrentPreset (const juce::String&)
    {
        lastSaveError.clear();

        if (sound == nullptr || sound->getNumPresets() == 0)
            return false;

        if (! soundFile.existsAsFile())
            return saveCurrentSound (soundFile.getFileNameWithoutExtension());

        saveActivePresetToSound();

        // The file name the sound gives the preset: legal, and distinct from its siblings'.
        const auto fileName = sound->getPresetFileNames()[sound->getActivePresetIndex()];

        const auto presetFile = childOf (soundFile.getParentDirectory(), fileName + Sound::filePresetExtension);

        if (fileName.isEmpty() || presetFile == juce::File())
            return false;

        return sound->saveCurrentPresetToFile (presetFile);
    }

    juce::File VirorovAudioProcessor::makeNewInstrumentFile (const juce::String& name) const
    {
        const auto instruments = getLocalInstrumentsPath();

        if (instruments == juce::File())
            return {};

        // A folder of its own, numbered when the name is taken: "Pad", "Pad (2)", "Pad (3)".
        const auto base = singleComponentName (name, "New Sound");
        auto folder = childOf (instruments, base);

        for (int number = 2; folder.exists(); ++number)
            folder = childOf (instruments, base + " (" + juce::String (number) + ")");

        return childOf (folder, folder.getFileName() + Sound::fileExtension);
    }

    bool VirorovAudioProcessor::saveCurrentSound (const juce::String& name)
    {
        lastSaveError.clear();

        // A whole path is one from the root: the framework would read "~name" as a home folder.
        if (name.startsWithChar ('/'))
            return saveCurrentSound (juce::File (name));

        const auto file = makeNewInstrumentFile (name);
        return file != juce::File() && saveCurrentSound (file);
    }

    bool VirorovAudioProcessor::saveCurrentSound (const juce::File& file)
    {
        lastSaveError.clear();

        if (sound == nullptr || sound->getNumPresets() == 0 || file == juce::File())
            return false;

        const auto parent = file.getParentDirectory();

        if (! parent.isDirectory() && ! parent.createDirectory())
            return false;

        saveActivePresetToSound();

        if (! sound->saveToFile (file))
        {
            lastSaveError = sound->getLastError();
            return false;
        }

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
