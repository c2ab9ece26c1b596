#include "plugin/host/PluginHostSettings.h"

#include "plugin/host/PluginsManager.h"

#include <mutex>

namespace
{
    std::mutex instanceLock;
    std::unique_ptr<PluginHostSettings> instance;
}

PluginHostSettings* PluginHostSettings::getInstance()
{
    const std::lock_guard<std::mutex> sl (instanceLock);

    if (instance == nullptr)
        instance.reset (new PluginHostSettings());

    return instance.get();
}

void PluginHostSettings::deleteInstance()
{
    std::unique_ptr<PluginHostSettings> old;
    {
        const std::lock_guard<std::mutex> sl (instanceLock);
        std::swap (old, instance);
    }

    if (old != nullptr)
        if (auto* manager = PluginsManager::getInstanceWithoutCreating())
            if (manager->getPropertiesFile() == old->getPropertiesFile())
                manager->setPropertiesFile (nullptr);
}

PluginHostSettings::PluginHostSettings()
{
    load();
}

PluginHostSettings::~PluginHostSettings()
{
    if (properties != nullptr)
        properties->saveIfNeeded();
}

juce::PropertiesFile::Options PluginHostSettings::getOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Korvanthell";
    options.filenameSuffix = "pluginhost";
    options.folderName = "Korvanthell";
    return options;
}

void PluginHostSettings::load()
{
    if (properties != nullptr)
        return;

    // The framework would put the file in ~/Korvanthell on Linux; it belongs with the user's
    // other settings.
    const auto file = PluginsManager::getHostSettingsFile();
    file.getParentDirectory().createDirectory();
    properties = std::make_unique<juce::PropertiesFile> (file, getOptions());
}

void PluginHostSettings::save()
{
    if (properties == nullptr)
        return;

    if (auto* manager = PluginsManager::getInstanceWithoutCreating())
    {
        properties->setValue ("autoParamsNum", manager->getAutoParamsNum());
        properties->setValue ("pluginSortMethod", manager->getSortMethod());
        properties->setValue ("isForwardSort", manager->isForwardSort());
    }

    properties->saveIfNeeded();
}
