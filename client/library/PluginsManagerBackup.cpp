// Backing up the plug-in bundles installed on this computer: one add task into the library's
// "Plugins" folder.

#include "client/library/PluginsManager.h"

#include "common/link/IpcCommon.h"
#include "client/net/MediaLibPullTask.h"

void PluginsManager::scanPlugins (const juce::StringArray& extensions)
{
    juce::String pattern;
    for (const auto& extension : pluginExtensions)
        if (extensions.isEmpty() || extensions.contains (extension))
            pattern << "*" << extension << ";,";

    juce::StringArray found;
    const auto folders = getDefaultLocationsToSearch();

    for (int i = 0; i < folders.getNumPaths(); ++i)
        for (const auto& entry : juce::RangedDirectoryIterator (folders[i], false, pattern,
                                                                juce::File::findFilesAndDirectories))
            found.add (entry.getFile().getFullPathName());

    auto* folder = getPlugins();
    if (found.isEmpty() || folder == nullptr)
        return;

    IpcCommon::AddPresetData noPlugins {};
    MediaLibPullTask::startAdding (found, folder, noPlugins);
}
