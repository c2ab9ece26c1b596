#pragma once

// The plug-in's process-wide catalogue of the user's library: plug-in presets of hosted
// plug-ins, channel presets, sampler instruments, one-shot samples, drum kits with their samples,
// and the library's tags. The desktop link fills it from its records; without the desktop
// client it is filled from the shared database and the instrument files in the library folder.
// It also keeps the queue of instruments to download automatically.
//
// The lists are guarded by one lock and handed out as copies; records are shared pointers that
// stay valid for whoever holds them. Listeners are called on the message thread.

#include "plugin/presets/AutoPullTask.h"
#include "plugin/presets/IpcClientCatalogue.h"
#include "plugin/presets/PresetFile.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class PresetsTracker : public IpcClientCatalogue,
                       private juce::DeletedAtShutdown
{
public:
    using Record = std::shared_ptr<PresetFile>;
    using Kit = std::shared_ptr<KitFile>;
    using Records = std::vector<Record>;

    enum TypeOfContent { pluginPresets = 1, kits = 2, instruments = 3, channelPresets = 4 };
    enum PresetOwnership { all = 0, factory = 1, own = 2, others = 3, favourites = 4 };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void actionCallback() {}
        virtual void presetsTrackerTagsChanged() {}
        virtual void presetsTrackerPresetsChanged() {}
        virtual void presetAdded (PresetFile*) {}
    };

    /** The catalogue, created on first use (from any thread). */
    static PresetsTracker* getInstance();
    static PresetsTracker* getInstanceWithoutCreating();

    /** Deletes the catalogue; the next getInstance() builds an empty one. */
    static void deleteInstance();

    ~PresetsTracker() override;

    //==============================================================================
    // Filling from the link (its reading thread).
    void setReady (bool ready) override;
    void setPresets (const IpcCommon::PresetData& record) override;
    void setMultPresets (const IpcCommon::PresetData* records, size_t count) override;
    void setTags (const IpcCommon::TagData& record) override;
    void setMultTags (const IpcCommon::TagData* records, size_t count) override;
    void setMultKits (const IpcCommon::KitData* records, size_t count) override;
    /** Hides the record from the own lists (it stays in its "all" list); false when no own
        record has the id or the path. */
    bool deletePreset (const juce::String& path, int id) override;

    //==============================================================================
    /** Files a record made from a file on disk, by the folder that holds it. When the
        catalogue already has a record with the same valid id or the same file, that record
        goes into existing and the answer is false; otherwise the new one is filed, goes into
        existing, and the answer is true. */
    bool addPreset (Record record, bool notify, Record* existing = nullptr);

    /** The same, telling the listeners when the record is new. */
    bool addPreset (Record record, Record* existing)     { return addPreset (std::move (record), true, existing); }

    /** Updates the tag with the same id or adds a copy. */
    void addTagOrUpdate (const KVMediaLibTag& tag);

    //==============================================================================
    // Reading (any thread): copies.
    Records accessPresets (bool ownPresets, const juce::String& pluginName) const;
    Records accessChannelPresets (bool ownPresets) const;
    Records accessInstruments (int ownership) const;
    Records accessKitsPresets (int ownership) const;
    std::vector<Kit> accessKits (int ownership) const;
    juce::Array<KVMediaLibTag*> accessTags() const;
    Record getInstrumentAtPath (const juce::File& file) const;
    Record getPresetWithName (const juce::String& name) const;
    Record getRecordWithId (int id) const;
    int getNumInstruments() const;
    int getOneShotTagId() const;
    bool isReady() const noexcept                   { return ready.load(); }
    bool havePresetsArrived() const;

    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }

    //==============================================================================
    // The shared database.
    void localOnly() override;
    void localOnlyAsync() override;
    bool addPresetOffline (PresetFile& record) override;
    bool bindTagOffline (KVMediaLibFile& file, KVMediaLibTag& tag, bool bind) override;
    bool isAutoLogin() override;
    static bool setAutoLogin (bool on);

    //==============================================================================
    // Automatic download.

    /** Queues a missing instrument and (re)starts the download timer (500 ms). Any thread. */
    void addFileToAutoPull (Record record);
    void stopAutoPullTimer();
    bool isAutoPullTimerRunning() const;

    /** The link's library has arrived: from now on the timer's pulls act, the first 1500 ms
        from now. */
    void markPresetsReceived();

    /** The timer's work (message thread). Before the library has arrived nothing happens and
        the queue waits. Then every queued file that exists (under its own path or the path
        the catalogue knows for its id) is reported as a finished download and leaves the
        queue; while the link is connected the rest are asked of the desktop application and
        the windows wait for them. */
    void pullAutoPullFiles();
    void terminateAutoPullTask() override;

    Records getAutoPullQueue() const;
    AutoPullTask& getAutoPullTask() noexcept        { return autoPullTask; }

private:
    PresetsTracker();

    enum class Kind { pluginPreset, channelPreset, instrument, oneShot };
    Kind classify (const juce::File& file, const IpcCommon::PresetData* record) const;

    struct Group
    {
        Records all, own, others, factory, favourites;
    };

    Group& groupFor (Kind);
    const Group& groupFor (Kind) const;
    bool isCurrentUser (int ownerId) const;
    void fileSorted (Records& list, const Record& record);

    /** A read of many records at once (the stored library): each record is found among the
        known ones by its id or its file in one look-up, and the sorted lists take the new
        records at their ends and are sorted once when the read ends, so the read takes time
        in proportion to its records (a look through the list for each would take their square). */
    struct Batch
    {
        struct Known
        {
            bool indexed = false;
            std::unordered_map<int, Record> byId;
            std::unordered_map<std::string, Record> byPath;
        };

        std::map<Kind, Known> known;
        std::vector<Records*> unsorted;
    };

    Record findKnown (Group& group, Kind kind, int id, const juce::File& file, Batch* batch);
    void finishBatch (Batch& batch);
    void addPresetOrUpdate (const IpcCommon::PresetData& record, bool update, Batch* batch = nullptr);
    void addKitOrUpdate (const IpcCommon::KitData& record);
    void addTagOrUpdate (const IpcCommon::TagData& record);
    KVMediaLibTag* findTag (int id) const;
    PresetFile::TagLookup tagLookup() const;
    void notifyPresetsChanged();
    void notifyTagsChanged();

    struct AutoPullTimer : public juce::Timer
    {
        void timerCallback() override;
    };

    struct LocalOnlyThread : public juce::Thread
    {
        explicit LocalOnlyThread (PresetsTracker& t) : juce::Thread ("localOnlyThread"), tracker (t) {}
        void run() override   { tracker.localOnly(); }
        PresetsTracker& tracker;
    };

    mutable juce::CriticalSection listLock;
    Group pluginPresetGroup, channelPresetGroup, instrumentGroup, oneShotGroup;
    std::vector<Kit> allKits, ownKits, othersKits, ownerZeroKits, favouriteKits;
    std::vector<std::unique_ptr<KVMediaLibTag>> tags;
    std::unordered_map<int, KVMediaLibTag*> tagById;
    std::map<int, Record> idMap;
    int oneShotTagId = -1;
    std::atomic<bool> ready { false };

    AsyncListenerList<Listener> listeners;

    mutable juce::CriticalSection autoPullLock;
    Records autoPullQueue;
    AutoPullTimer autoPullTimer;
    bool presetsReceived = false;
    AutoPullTask autoPullTask;

    std::unique_ptr<LocalOnlyThread> localOnlyThread;
    juce::CriticalSection localOnlyLock;

    static PresetsTracker* instance;
    static juce::CriticalSection instanceLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsTracker)
};
