#pragma once

#include "client/library/StagingFolder.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>

class KVMediaLibFile;

/**
    Backups of installed plug-in bundles in the media library: finds the bundles in the plug-in
    folders of this computer and hands them to the library's add operation, packs a bundle into
    a zip file for the upload, and says where a backed-up bundle belongs on this computer.

    Not the plug-in code's class of the same name (that one is the effects host's catalogue).
*/
class PluginsManager
{
public:
    static PluginsManager* getInstance();
    /** The manager if it exists, without making one. */
    static PluginsManager* getInstanceWithoutCreating();
    static void deleteInstance();

    /** The extensions of backed-up plug-ins, in this order: ".vst", ".vst3", ".component",
        ".aax" (bundles, also of other systems), ".lv2" (bundles) and ".so" (a VST's library,
        a plug-in only inside the "Plugins" folder). */
    static const juce::StringArray pluginExtensions;
    /** The kinds this computer has, as the backup offers them: VST3, LV2 and VST. */
    static const juce::StringArray backupExtensions;

    /** The plug-in folders of this computer searched for bundles, kind by kind. */
    static juce::FileSearchPath getDefaultLocationsToSearch();
    static juce::FileSearchPath getVSTDefaultLocationsToSearch();
    static juce::FileSearchPath getVST3DefaultLocationsToSearch();
    static juce::FileSearchPath getComponentDefaultLocationsToSearch();
    static juce::FileSearchPath getLADSPAPDefaultLocationsToSearch();
    static juce::FileSearchPath getLV2DefaultLocationsToSearch();
    /** Where bundles of other kinds go. */
    static juce::File getGeneralPluginFolder();

    /** The folders of one kind of the backup (".vst3", ".lv2", ".so"); none for other kinds. */
    static juce::FileSearchPath getLocationsFor (const juce::String& extension);
    /** The installed plug-ins of one kind of the backup, directly in its folders, sorted. */
    static juce::StringArray findInstalled (const juce::String& extension);

    /** Backs up the installed plug-ins of the kinds (every kind of backupExtensions for an
        empty list): one add task into the library's "Plugins" folder. A backup that cannot
        start (no such folder, or not the user's) says so in a notice. */
    void scanPlugins (const juce::StringArray& extensions);

    /** A bundle packed for its upload: the archive and the private folder that holds it,
        removed with it when the folder's owner lets it go. */
    struct PackedBundle
    {
        std::unique_ptr<StagingFolder> staging;
        juce::File archive;

        bool ok() const   { return staging != nullptr; }
    };

    /** Packs the bundle folder into a zip file of the bundle's name, entries relative to the
        bundle, stored without compression, in a temporary folder only this user can read.
        Nothing (and no folder left) when the folder cannot be made or the archive written. */
    PackedBundle compressPlugin (const juce::File& bundle);

    /** The id of the library's folder "Plugins" under "User", registered when missing. */
    int getPluginsDirId();

    /** Whether the item is a backed-up plug-in: its file has one of the extensions (exact
        comparison), a ".so" only in the "Plugins" folder. */
    static bool isPlugin (KVMediaLibFile* item);
    /** Whether the item is a backed-up VST library: stored as the file itself, not packed. */
    static bool isSingleFilePlugin (KVMediaLibFile* item);

    /** The full path where the item's bundle belongs: the first folder of its kind. */
    juce::String getFullPathForPluginFile (KVMediaLibFile* item);

    KVMediaLibFile* getPlugins() const          { return plugins.load(); }
    void setPlugins (KVMediaLibFile* folder)    { plugins.store (folder); }

private:
    PluginsManager() = default;

    std::atomic<KVMediaLibFile*> plugins { nullptr };

    static PluginsManager* instance;
    static std::mutex singletonLock;
};
