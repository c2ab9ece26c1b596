#pragma once

// The plug-in's stream cache of library previews. Complete previews are kept as files in
// "PLAYERCACHE" in the misc folder, named by their content hash (only names of plain hexadecimal
// digits are used, so no name from outside becomes a path); streams to the previews' storage
// addresses are opened ahead of time by a pool of 10 jobs, at most 30 at once (the 5 oldest go
// first). The folder is trimmed, least recently used first, to below 500,000,000 bytes whenever
// it holds more than 1,000,000,000.
//
// A job asks the REST address of the item (Basic authentication with the desktop link's user)
// for the key "url" of its reply and opens that storage address. The render process, which is
// linked with the same code, switches fetching off: its jobs then end at once.

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>

class PlayerCache : private juce::Timer,
                    private juce::DeletedAtShutdown
{
public:
    class CacheJob : public juce::ThreadPoolJob
    {
    public:
        CacheJob (PlayerCache& owner, const juce::String& itemAddress);
        JobStatus runJob() override;
        /** Ends the job's transfers soon. */
        void cancel();

        const juce::String itemAddress;

    private:
        std::unique_ptr<juce::InputStream> openStorage (const juce::String& storageAddress);

        PlayerCache& owner;
        std::atomic<bool> cancelled { false };
        juce::CriticalSection openingLock;
        juce::WebInputStream* opening = nullptr;
    };

    PlayerCache();
    ~PlayerCache() override;

    JUCE_DECLARE_SINGLETON (PlayerCache, false)

    /** The cached file's stream, or the prefetched stream (waiting up to 10 s for its job);
        owned by the caller; null when there is none. */
    juce::InputStream* getStream (const juce::String& itemAddress, const juce::String& fileHash);
    /** Queues a fetch unless the preview is cached, has an open stream or a queued job (force
        queues one anyway). */
    void addToCache (const juce::String& itemAddress, const juce::String& fileHash, bool force);
    void saveDataAsCache (const juce::MemoryBlock& data, const juce::String& name);
    juce::String getAmazonUrl (const juce::String& itemAddress);
    /** Takes over the stream; ignored when either address is empty. */
    void addStream (const juce::String& itemAddress, const juce::String& storageAddress, juce::InputStream* stream);

    /** 1 to 128 hexadecimal digits. */
    static bool isCacheName (const juce::String& name);

    juce::File getFolder() const                { return folder; }
    juce::int64 getCacheSize() const            { return cacheSize.load(); }
    bool isTrimming() const                     { return isTimerRunning(); }
    int getNumStreamEntries() const;
    bool hasOpenStream (const juce::String& itemAddress) const;
    bool isCached (const juce::String& fileHash);
    int getNumJobsFor (const juce::String& itemAddress) const;

    /** Off in the render process: jobs end without fetching, and the player plays nothing. */
    static std::atomic<bool> fetchesPreviews;

    static constexpr juce::int64 trimThreshold = 1000000000;
    static constexpr juce::int64 trimTarget = 500000000;
    static constexpr int maxStreams = 30;
    static constexpr int streamsDropped = 5;

private:
    void timerCallback() override;
    juce::File indexed (const juce::String& name);   // with the index lock held

    struct Entry
    {
        juce::String storageAddress;
        std::unique_ptr<juce::InputStream> stream;
    };

    juce::ThreadPool pool { 10 };
    mutable juce::CriticalSection streamLock, indexLock;
    std::map<juce::String, Entry> streams;
    std::deque<juce::String> streamOrder;
    std::map<juce::String, juce::File> diskIndex;
    juce::OwnedArray<CacheJob> jobs;
    std::atomic<juce::int64> cacheSize { 0 };
    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (PlayerCache)
};
