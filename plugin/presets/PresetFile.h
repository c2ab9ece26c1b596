#pragma once

// The catalogue's record of one library file the plug-in can load (a plug-in preset, a channel
// preset, an instrument): a media-library node with the plug-ins it needs and the progress of
// its download. Records are shared: the catalogue keeps them for the life of the process, and
// the sampler and the automatic download hold on to the ones they wait for.

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/KVMediaLibFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class PresetFile : public KVMediaLibFile,
                   public PluginsManager::Listener
{
public:
    /** The id of a record the library has not numbered yet. */
    static constexpr int noLibraryId = -33;

    /** One required plug-in. */
    struct PluginInfo
    {
        juce::String name, manufacturer, version, format, type;
        int os = 2;     // 0 Mac, 1 Windows, 2 not stated

        static PluginInfo fromDescription (const juce::PluginDescription&);
    };

    /** A record for a file on disk: its path and name, no library id, the current user as
        owner, the file's size, and one required plug-in per non-null description. */
    PresetFile (const juce::File& file, const juce::Array<const juce::PluginDescription*>& plugins, bool beingAdded);
    ~PresetFile() override;

    /** Replaces the required plug-ins by one entry per non-null description. */
    void setPlugins (const juce::Array<const juce::PluginDescription*>& plugins);
    int getNumPlugins() const;
    /** The name of required plug-in index, or empty text. */
    juce::String getPluginName (int index) const;

    bool isValidID() const noexcept                 { return getID() > 0; }
    bool isBeingAdded() const noexcept              { return beingAdded; }

    /** True when the file is here. Otherwise, while the desktop link is connected, asks the
        desktop application to download the item (progress 0.01 until it ends) and answers
        whether the request went out; offline, false. */
    bool downloadPreset();

    /** 0 idle, 0.01 when a download has been asked for, then the link's progress. */
    double getTaskProgress() const noexcept         { return taskProgress.load(); }

    /** The link's 84-byte download request: the id, then the report flag as one byte. */
    static juce::MemoryBlock makeDownloadRequest (int id, bool report);

    // PluginsManager::Listener, on the message thread.
    void downloadFinished (int id) override;
    void progressChanged (int id, double fraction) override;

private:
    mutable juce::CriticalSection pluginLock;
    juce::Array<PluginInfo> plugins;
    std::atomic<double> taskProgress { 0.0 };
    bool beingAdded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetFile)
};
