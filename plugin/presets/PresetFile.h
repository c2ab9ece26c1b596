#pragma once

// The catalogue's record of one library file the plug-in can load (a plug-in preset, a channel
// preset, an instrument, a one-shot sample): a media-library node with the plug-ins it needs
// and the progress of its download. Records are shared: the catalogue keeps them for the life
// of the process, and the sampler and the automatic download hold on to the ones they wait for.

#include "common/link/IpcCommon.h"
#include "common/events/AsyncListenerList.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/presets/KVMediaLibFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

class PresetFile : public KVMediaLibFile,
                   public PluginsManager::Listener,
                   public std::enable_shared_from_this<PresetFile>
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
        static PluginInfo fromJson (const juce::var& element);
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void presetFileTaskProgressChanged (PresetFile&) {}
        virtual void KVMediaLibFilePlayerStateChanged (KVMediaLibFile*) {}
    };

    /** How a record finds the catalogue's tag of an id (null when it knows none). */
    using TagLookup = std::function<KVMediaLibTag* (int id)>;

    /** A record for a file on disk: its path and name, no library id, the current user as
        owner, the file's size, and one required plug-in per non-null description. */
    PresetFile (const juce::File& file, const juce::Array<const juce::PluginDescription*>& plugins, bool beingAdded);

    /** A record from the link (or from a database row laid out as a link record). */
    explicit PresetFile (const IpcCommon::PresetData& record, const TagLookup& tags = {});

    ~PresetFile() override;

    /** Copies the link record's fields; the tags are the record's tag ids that the lookup
        knows, in order; the plug-ins are replaced only when the plug-in data is a JSON array.
        Clears the being-added flag. */
    virtual void update (const IpcCommon::PresetData& record, const TagLookup& tags = {});

    juce::String getOwnerName() const;

    /** Replaces the required plug-ins by one entry per non-null description. */
    void setPlugins (const juce::Array<const juce::PluginDescription*>& plugins);
    int getNumPlugins() const;
    /** The name of required plug-in index, or empty text. */
    juce::String getPluginName (int index) const;
    juce::Array<PluginInfo> getPlugins() const;

    /** The required plug-ins as the link and the database write them: a JSON array on one
        line, or the JSON text null when there are none. */
    juce::String getPluginsAsStr() const;

    /** How well an installed plug-in matches required plug-in index, and the colour to show. */
    struct Score { int score = 0; juce::Colour colour; };
    Score calculateScores (const juce::PluginDescription* installed, int index) const;

    bool isValidID() const noexcept                 { return getID() > 0; }
    bool isBeingAdded() const noexcept              { return beingAdded.load(); }

    /** True when the file is here. Otherwise, while the desktop link answers, asks the
        desktop application to download the item (progress 0.01 until it ends) and answers
        whether the request went out; offline, or on a link that has said nothing for its
        bound, false. */
    bool downloadPreset();

    /** 0 idle, 0.01 when a download has been asked for, then the link's progress. */
    double getTaskProgress() const noexcept         { return taskProgress.load(); }

    /** A deletion of the file has been asked of the desktop application. */
    void deletePresetStarted();

    /** A download or deletion asked of the desktop has not ended yet. */
    bool isTaskUnderWay() const noexcept            { return task.load() != Task::none; }

    /** The desktop has deleted the file: the deletion is over. */
    void deletionFinished();

    /** A download or deletion asked of the desktop ends when the desktop reports its end,
        when the link is lost, or when the desktop has reported nothing of it for this long
        (120 s, as long as the automatic download waits; tests shorten it). An ended task
        gives the row back its normal state and tells the user. */
    static void setTaskBound (int milliseconds) noexcept;
    static int getTaskBound() noexcept;

    /** Message thread: ends the task when the desktop has said nothing of it for the bound;
        false when no task is under way any more. */
    bool endTaskIfSilent();

    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    // PluginsManager::Listener, on the message thread.
    void downloadFinished (int id) override;
    void progressChanged (int id, double fraction) override;
    void connectionLost() override;

    void notifyPlayerStateChanged (KVMediaLibFile*) override;

private:
    enum class Task { none, download, deletion };

    void setTaskProgress (double progress);
    /** A task goes out to the desktop: the row spins and the bound starts. */
    void beginTask (Task kind);
    /** The task is over (reported, refused or given up on): the row is idle again. */
    void finishTask();
    /** The task was given up on: the row is idle again and the user hears why. */
    void abandonTask (const juce::String& reason);

    mutable juce::CriticalSection pluginLock;
    juce::Array<PluginInfo> plugins;
    std::atomic<double> taskProgress { 0.0 };
    std::atomic<Task> task { Task::none };
    std::atomic<double> taskHeardAt { 0.0 };    // when the desktop last said something of it
    std::atomic<bool> beingAdded { false };
    AsyncListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetFile)
};

class KitFile;

/** One sample of a drum kit. */
class KitSampleFile : public PresetFile
{
public:
    KitSampleFile (const IpcCommon::PresetData& record, KitFile* owningKit, const TagLookup& tags = {})
        : PresetFile (record, tags), kit (owningKit) {}

    KitFile* getKit() const noexcept                { return kit; }

private:
    KitFile* kit;
};

/** A drum kit: its own record, up to twelve samples and the record of its data file. */
class KitFile : public PresetFile
{
public:
    explicit KitFile (const IpcCommon::KitData& record, const TagLookup& tags = {});

    /** The kit's own fields, then the sample at each position from the record's slot of the
        same number; samples are neither added nor removed, the data file is not updated. */
    void updateKit (const IpcCommon::KitData& record, const TagLookup& tags = {});

    const std::vector<std::shared_ptr<KitSampleFile>>& getSamples() const noexcept { return samples; }
    const PresetFile& getDataFile() const noexcept  { return *dataFile; }

private:
    std::vector<std::shared_ptr<KitSampleFile>> samples;
    std::unique_ptr<PresetFile> dataFile;
};

/** The words of a text: split at blanks; a text that begins with a blank is one word. */
juce::StringArray splitString (juce::String text);

/** Whether some n characters of a equal some n characters of b (substrings that end before the
    last character of their text). */
bool splitStringWithLengthOfWord (const juce::String& a, const juce::String& b, int n);
