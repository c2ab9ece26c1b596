// Backing up the plug-in bundles installed on this computer: one add task into the library's
// "Plugins" folder.

#include "client/library/PluginsManager.h"

#include "client/library/MediaLibManager.h"
#include "common/link/IpcCommon.h"
#include "client/net/MediaLibPullTask.h"
#include "platform/KVNotificationCenter.h"

void PluginsManager::scanPlugins (const juce::StringArray& extensions)
{
    juce::StringArray found;
    // Going through backupExtensions rather than the argument fixes the order of the kinds and
    // drops those it does not hold: asked for ".so" and ".aax", only the VST folders are searched.
    for (const auto& extension : backupExtensions)
        if (extensions.isEmpty() || extensions.contains (extension))
            found.addArray (findInstalled (extension));

    // Nothing installed is no failure, so this ends without a notice.
    if (found.isEmpty())
        return;

    auto* folder = getPlugins();
    auto* service = MediaLibManager::getInstance();
    juce::String reason;

    // The null checks come first because the permission check uses both pointers. A null result
    // from startAdding counts as not started, and only the last branch leaves without a notice.
    if (folder == nullptr || service == nullptr)
        reason = "the library has no Plugins folder";
    else if (! service->checkCreatorFilePermissions (folder))
        reason = "the library's Plugins folder is not yours";
    else if (IpcCommon::AddPresetData noPlugins {}; MediaLibPullTask::startAdding (found, folder, noPlugins) == nullptr)
        reason = "the backup could not start";
    else
        return;

    juce::StringArray names;
    for (const auto& path : found)
        names.add (juce::File (path).getFileName());

    KVNotificationCenter::displayMessage ("Plug-ins not backed up!",
                                          names.joinIntoString (", ") + " could not be backed up: " + reason + ".", {}, 0);
}
