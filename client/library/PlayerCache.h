#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>

/**
    Makes library previews start fast. Complete previews are kept as files in the cache
    folder ("PLAYERCACHE" in the misc folder), named by their content hash; and streams to the
    storage addresses of previews are opened ahead of time by a pool of 10 background jobs,
    at most 30 at once (the 5 oldest go when a new one would exceed that). The folder is
    trimmed from the least recently accessed file to below 500,000,000 bytes whenever it
    holds more than 1,000,000,000.

    Only names of plain hexadecimal digits are cache names: anything else (a hash the server
    gave in another form) is neither stored nor looked up, so no name from outside ever
    becomes a path. A preview is written to a temporary file and renamed into place.
*/
class PlayerCache : private juce::Timer,
                    private juce::DeletedAtShutdown
{
public:
    class CacheJob : public juce::ThreadPoolJob
    {
    public:
        CacheJob (PlayerCache& owner, const juce::String& itemAddress);
        JobStatus runJob() override;
        /** Ends a storage connection the job is opening. */
        void cancel();

        const juce::String itemAddress;

    private:
        std::unique_ptr<juce::InputStream> openStorage (const juce::String& storageAddress);

        PlayerCache& owner;
        juce::CriticalSection openingLock;
        juce::WebInputStream* opening = nullptr;
    };

    PlayerCache();
    ~PlayerCache() override;

    JUCE_DECLARE_SINGLETON (PlayerCache, false)

    /** The cached file's stream, or the prefetched network stream (waiting up to 10 s for its
        job); owned by the caller; null when there is none. */
    juce::InputStream* getStream (const juce::String& itemAddress, const juce::String& fileHash);
    void addToCache (const juce::String& itemAddress, const juce::String& fileHash, bool force);
    void saveDataAsCache (const juce::MemoryBlock& data, const juce::String& name);
    juce::String getAmazonUrl (const juce::String& itemAddress);
    /** Takes over the stream; ignored when either text is empty. */
    void addStream (const juce::String& itemAddress, const juce::String& storageAddress, juce::InputStream* stream);

    /** Whether a name can name a cache file: 1 to 128 hexadecimal digits. */
    static bool isCacheName (const juce::String& name);

    juce::File getFolder() const                { return folder; }
    juce::int64 getCacheSize() const            { return cacheSize.load(); }
    int getNumStreamEntries() const;
    bool hasOpenStream (const juce::String& itemAddress) const;
    bool isCached (const juce::String& fileHash);
    /** Pool jobs fetching this item, queued or running. */
    int getNumJobsFor (const juce::String& itemAddress) const;

    static constexpr juce::int64 trimThreshold = 1000000000;
    static constexpr juce::int64 trimTarget = 500000000;
    static constexpr int maxStreams = 30;
    static constexpr int streamsDropped = 5;

private:
    struct Cache
    {
        juce::String storageAddress;
        std::unique_ptr<juce::InputStream> stream;
    };

    void timerCallback() override;
    bool isIndexed (const juce::String& name);   // with the job lock held

    juce::ThreadPool pool { 10 };
    mutable juce::CriticalSection streamLock, jobLock, filesLock;
    std::map<juce::String, Cache> streams;
    std::deque<juce::String> streamOrder;
    std::map<juce::String, juce::File> diskIndex;
    juce::OwnedArray<CacheJob> jobs;
    juce::Array<juce::File> cacheFiles;
    std::atomic<juce::int64> cacheSize { 0 };
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (PlayerCache)
};
