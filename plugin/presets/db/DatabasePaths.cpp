/*
 * Works out the paths of the main and the user database as text, without opening either; the user
 * path is derived anew on each call, so it follows a change of the user folder.
 */
#include "plugin/presets/db/DatabasePaths.h"

#include "plugin/host/PluginsManager.h"

namespace DatabasePaths
{
    juce::String mainDatabase()
    {
        return PluginsManager::getMiscFolder().getChildFile ("korvanthell.sqlite").getFullPathName();
    }

    juce::String userDatabase()
    {
        const auto* manager = PluginsManager::getInstanceWithoutCreating();
        const auto folder = manager != nullptr ? manager->getUserFolder() : juce::String();

        if (! juce::File::isAbsolutePath (folder))
            return mainDatabase();

        return juce::File (folder).getChildFile (".misc").getChildFile ("korvanthell.sqlite").getFullPathName();
    }
}
