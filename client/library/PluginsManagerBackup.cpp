// Backing up the plug-in bundles installed on this computer: one add task into the library's
// "Plugins" folder.

#include "client/library/PluginsManager.h"

#include "common/link/IpcCommon.h"
#include "client/net/MediaLibPullTask.h"

void PluginsManager::scanPlugins (const juce::StringArray& extensions)
{
    juce::StringArray found;
    for (const auto& extension : backupExtensions)
        if (extensions.isEmpty() || extensions.contains (extension))
            found.addArray (findInstalled (extension));

    auto* folder = getPlugins();
    if (found.isEmpty() || folder == nullptr)
        return;

    IpcCommon::AddPresetData noPlugins {};
    MediaLibPullTask::startAdding (found, folder, noPlugins);
}
