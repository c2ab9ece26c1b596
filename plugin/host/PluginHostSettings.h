#pragma once

// The effects-chain host's settings file, $XDG_CONFIG_HOME/Korvanthell/Korvanthell.pluginhost
// (the framework's properties-file format). The host processor attaches it to the plug-in
// manager, which keeps the plug-in lists and the sort order in it. The settings go at the latest
// with the framework's shutdown (a properties file is a timer of the framework's).

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

class PluginHostSettings : private juce::DeletedAtShutdown
{
public:
    /** The settings, loaded on first use. Any thread. */
    static PluginHostSettings* getInstance();

    /** Saves and deletes the settings (detaching them from the plug-in manager); the next
        getInstance() loads them again, from the settings folder of that moment. */
    static void deleteInstance();

    ~PluginHostSettings() override;

    /** Opens the file when it is not open yet. */
    void load();

    /** Writes the plug-in manager's automation slot count and sort order, and saves when
        something changed. */
    void save();

    juce::PropertiesFile* getPropertiesFile() const noexcept    { return properties.get(); }

    static juce::PropertiesFile::Options getOptions();

private:
    PluginHostSettings();

    std::unique_ptr<juce::PropertiesFile> properties;

    JUCE_DECLARE_NON_COPYABLE (PluginHostSettings)
};
