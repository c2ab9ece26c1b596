#pragma once

// The stream cache of library previews, shared by the desktop client's and the plug-in's
// preview players. Complete previews are kept as files in one folder, named by their content
// hash (only names of plain hexadecimal digits are used, so no name from outside becomes a
// path); streams to the previews' storage addresses are opened ahead of time by a pool of 10
// threads (asleep while there is nothing to fetch), at most 30 streams at once (the 5 oldest go first). The folder is trimmed, least recently used
// first, to below 500,000,000 bytes whenever it holds more than 1,000,000,000.
//
// A job learns an item's storage address from the resolver its owner gives (the REST lookup of
// the item with the owner's credentials) and opens it; only http and https addresses are fetched.

#include "common/threads/KVJobPool.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class KVPreviewCache : private juce::Timer
{
public:
    /** The storage address of an item address ("" when unknown). Runs on a pool thread; it
        should give up soon once cancelled becomes true. */
    using StorageResolver = std::function<juce::String (const juce::String& itemAddress, const std::atomic<bool>& cancelled)>;

    /** A folder of juce::File() keeps nothing on disk. */
    KVPreviewCache (const juce::File& folder, StorageResolver resolver);
    ~KVPreviewCache() override;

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
    static bool isWebAddress (const juce::String& address);

    juce::File getFolder() const                { return folder; }
    juce::int64 getCacheSize() const            { return cacheSize.load(); }
    bool isTrimming() const                     { return isTimerRunning(); }
    int getNumStreamEntries() const;
    bool hasOpenStream (const juce::String& itemAddress) const;
    bool isCached (const juce::String& fileHash);
    /** Pool jobs fetching this item, queued or running. */
    int getNumJobsFor (const juce::String& itemAddress) const;
    /** The pool's threads made so far. */
    int getNumPoolThreads() const               { return pool.getNumThreads(); }

    static constexpr juce::int64 trimThreshold = 1000000000;
    static constexpr juce::int64 trimTarget = 500000000;
    static constexpr int maxStreams = 30;
    static constexpr int streamsDropped = 5;

private:
    class CacheJob;

    void timerCallback() override;
    juce::File indexed (const juce::String& name);   // with the index lock held

    struct Entry
    {
        juce::String storageAddress;
        std::unique_ptr<juce::InputStream> stream;
    };

    const juce::File folder;
    const StorageResolver resolver;
    KVJobPool pool { 10, "Preview pool" };
    mutable juce::CriticalSection streamLock, indexLock;
    std::map<juce::String, Entry> streams;
    std::deque<juce::String> streamOrder;
    std::map<juce::String, juce::File> diskIndex;
    juce::OwnedArray<CacheJob> jobs;
    std::atomic<juce::int64> cacheSize { 0 };

    JUCE_DECLARE_NON_COPYABLE (KVPreviewCache)
};
