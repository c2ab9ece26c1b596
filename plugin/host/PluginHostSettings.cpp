#include "plugin/host/PluginHostSettings.h"

#include "plugin/host/PluginsManager.h"

#include <mutex>

namespace
{
    std::mutex instanceLock;
    PluginHostSettings* instance = nullptr;
}

PluginHostSettings* PluginHostSettings::getInstance()
{
    const std::lock_guard<std::mutex> sl (instanceLock);

    if (instance == nullptr)
        instance = new PluginHostSettings();

    return instance;
}

void PluginHostSettings::deleteInstance()
{
    PluginHostSettings* old = nullptr;
    {
        const std::lock_guard<std::mutex> sl (instanceLock);
        std::swap (old, instance);
    }

    delete old;
}

PluginHostSettings::PluginHostSettings()
{
    load();
}

PluginHostSettings::~PluginHostSettings()
{
    // Gone either through deleteInstance() or with the framework's shutdown: in both cases the
    // manager must stop using the file, and the next getInstance() loads it again.
    {
        const std::lock_guard<std::mutex> sl (instanceLock);
        if (instance == this)
            instance = nullptr;
    }

    if (properties != nullptr)
    {
        if (auto* manager = PluginsManager::getInstanceWithoutCreating())
            if (manager->getPropertiesFile() == properties.get())
                manager->setPropertiesFile (nullptr);

        properties->saveIfNeeded();
    }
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
