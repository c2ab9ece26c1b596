#include "plugin/presets/PresetFile.h"

#include "plugin/presets/IpcClient.h"

PresetFile::PluginInfo PresetFile::PluginInfo::fromDescription (const juce::PluginDescription& d)
{
    PluginInfo info;
    info.name = d.name;
    info.manufacturer = d.manufacturerName;
    info.version = d.version;
    info.format = d.pluginFormatName;
    info.type = d.category;

    const auto system = juce::SystemStats::getOperatingSystemName().toUpperCase();
    info.os = system.contains ("MAC") ? 0 : (system.contains ("WIN") ? 1 : 2);
    return info;
}

PresetFile::PresetFile (const juce::File& localFile, const juce::Array<const juce::PluginDescription*>& requiredPlugins,
                        bool isBeingAdded)
    : beingAdded (isBeingAdded)
{
    file = localFile;
    name = localFile.getFileName();
    type = "file";
    setID (noLibraryId);

    if (auto* manager = PluginsManager::getInstanceWithoutCreating())
        ownerId = manager->getUserId();

    size = localFile.existsAsFile() ? localFile.getSize() : 0;
    setPlugins (requiredPlugins);
}

PresetFile::~PresetFile()
{
    PluginsManager::removeListener (this);
}

void PresetFile::setPlugins (const juce::Array<const juce::PluginDescription*>& requiredPlugins)
{
    const juce::ScopedLock sl (pluginLock);
    plugins.clearQuick();

    for (auto* d : requiredPlugins)
        if (d != nullptr)
            plugins.add (PluginInfo::fromDescription (*d));
}

int PresetFile::getNumPlugins() const
{
    const juce::ScopedLock sl (pluginLock);
    return plugins.size();
}

juce::String PresetFile::getPluginName (int index) const
{
    const juce::ScopedLock sl (pluginLock);
    return juce::isPositiveAndBelow (index, plugins.size()) ? plugins.getReference (index).name : juce::String();
}

juce::MemoryBlock PresetFile::makeDownloadRequest (int id, bool report)
{
    juce::MemoryBlock record (IpcClient::downloadFinishedRecordSize, true);
    auto* bytes = static_cast<char*> (record.getData());
    const auto value = (juce::uint32) id;     // 32-bit little-endian at 0

    for (int i = 0; i < 4; ++i)
        bytes[i] = (char) ((value >> (8 * i)) & 0xff);

    bytes[4] = report ? 1 : 0;
    return record;
}

bool PresetFile::downloadPreset()
{
    if (file.existsAsFile())
        return true;

    auto* manager = PluginsManager::getInstanceWithoutCreating();
    auto* client = manager != nullptr ? manager->getInterProcessConnection() : nullptr;

    if (client == nullptr || ! client->isOnline())
        return false;

    manager->addListener (this);
    taskProgress.store (0.01);

    // The desktop application answers with the download-finished record for this id, which
    // the plug-in manager hands to its listeners.
    return client->sendMessage (makeDownloadRequest (getID(), true));
}

void PresetFile::downloadFinished (int finishedId)
{
    if (finishedId != getID())
        return;

    PluginsManager::removeListener (this);
    taskProgress.store (0.0);
}

void PresetFile::progressChanged (int progressId, double fraction)
{
    if (progressId == getID())
        taskProgress.store (fraction);
}
