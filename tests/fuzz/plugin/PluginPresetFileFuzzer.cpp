// Preset files of hosted plug-ins ("<preset>.<format>.<maker>.<plug-in>" in the user's "Plugin
// Presets" folder; other users share theirs through the library) as the preset bar lists its
// plug-in's presets: the folder holds one file, the input, and every tree read from it is
// walked for the names and states the bar shows and applies.

#include "FuzzSupport.h"

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/PluginPresetFiles.h"

#include <cstdlib>

namespace
{
    /** The plug-in manager with a home, settings and preset folder of its own. */
    juce::File presetFolder()
    {
        static const auto folder = []
        {
            const auto home = kvfuzz::scratchFolder().getChildFile ("home");
            home.getChildFile ("config").createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);

            const auto presets = home.getChildFile ("Plugin Presets");
            presets.createDirectory();
            auto* manager = PluginsManager::getInstance();
            auto info = manager->getUserInfo();
            info.pluginPresetsFolder = presets.getFullPathName();
            manager->setUserInfo (info);
            return presets;
        }();
        return folder;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    kvfuzz::initialiseFramework();
    const auto folder = presetFolder();

    const auto file = folder.getChildFile ("Fuzz.VST3.Acme.Verb");
    file.replaceWithData (data, size);

    for (const auto& tree : PluginPresetFiles::getPresetListForPlugin ("VST3", "Acme", "Verb"))
    {
        for (const auto& child : tree)
        {
            const auto name = child.getProperty ("presetName").toString();
            const auto* state = child.getProperty ("presetData").getBinaryData();

            if (name.length() < 0 || (state != nullptr && state->getSize() > (size_t) size))
                __builtin_trap();   // a state longer than the file it came from
        }
    }

    kvfuzz::runPendingMessages();
    return 0;
}
