/*
 * Fetches library previews before they are played and keeps finished ones on disk. addToCache
 * queues a CacheJob on the pool, the job opens the item's storage address and hands the stream
 * back through addStream, and getStream looks on disk first, then waits for the job and takes its
 * stream. Two locks split the state: indexLock guards the disk index and the job list, streamLock
 * the open streams and their order. addToCache takes streamLock while it holds indexLock, so no
 * method may take them the other way round.
 */
#include "common/preview/KVPreviewCache.h"
#include "platform/KVWorkFile.h"

#include <algorithm>
#include <vector>

namespace
{
    constexpr int storageTimeoutMs = 10000;
    constexpr int jobWaitMs = 10000;
}

//==============================================================================
class KVPreviewCache::CacheJob : public juce::ThreadPoolJob
{
public:
    CacheJob (KVPreviewCache& cache, const juce::String& address)
        : juce::ThreadPoolJob (address), itemAddress (address), owner (cache)
    {
    }

    /** Ends the job's transfers soon. */
    void cancel()
    {
        // The flag reaches a resolver that is running, the exit signal stops openStorage, and the
        // transfer's own cancel ends a connect that is already waiting.
        cancelled = true;
        signalJobShouldExit();
        const juce::ScopedLock guard (openingLock);
        if (opening != nullptr)
            opening->cancel();
    }

    JobStatus runJob() override
    {
        try
        {
            // An address remembered from an earlier fetch is tried first, which saves the lookup;
            // the resolver is asked only when that gives no stream.
            auto storage = owner.getAmazonUrl (itemAddress);
            std::unique_ptr<juce::InputStream> stream;
            if (storage.isNotEmpty())
                stream = openStorage (storage);

            if (stream == nullptr && ! shouldExit() && owner.resolver != nullptr)
            {
                storage = owner.resolver (itemAddress, cancelled).trim();
                stream = openStorage (storage);
            }

            // This may pass a null stream: a storage address that is not empty is still remembered
            // then, without an open stream.
            owner.addStream (itemAddress, storage, stream.release());
        }
        catch (...)
        {
            // A preview that cannot be fetched now is fetched again when it is played.
        }
        return jobHasFinished;
    }

    const juce::String itemAddress;

private:
    std::unique_ptr<juce::InputStream> openStorage (const juce::String& storageAddress)
    {
        if (! isWebAddress (storageAddress) || shouldExit())
            return {};

        auto stream = std::make_unique<juce::WebInputStream> (juce::URL (storageAddress), false);
        stream->withConnectionTimeout (storageTimeoutMs).withNumRedirectsToFollow (5);
        {
            const juce::ScopedLock guard (openingLock);
            opening = stream.get();
        }

        // The stream is published in opening before this check, so a cancel from another thread
        // either finds the stream or has already set the exit signal that is seen here.
        const bool connected = ! shouldExit() && stream->connect (nullptr);

        const juce::ScopedLock guard (openingLock);
        // Cleared under the lock before the stream is destroyed or handed on, so cancel() cannot
        // touch a stream this job has given up. An answer such as 404 still counts as connected,
        // hence the check of the status range.
        opening = nullptr;
        if (! connected || stream->getStatusCode() < 200 || stream->getStatusCode() > 299)
            return {};
        return stream;
    }

    KVPreviewCache& owner;
    std::atomic<bool> cancelled { false };
    juce::CriticalSection openingLock;
    // Not owned; set only while openStorage is connecting.
    juce::WebInputStream* opening = nullptr;
};

//==============================================================================
bool KVPreviewCache::isCacheName (const juce::String& name)
{
    return name.isNotEmpty() && name.length() <= 128 && name.containsOnly ("0123456789abcdefABCDEF");
}

bool KVPreviewCache::isWebAddress (const juce::String& address)
{
    return address.startsWithIgnoreCase ("http://") || address.startsWithIgnoreCase ("https://");
}

KVPreviewCache::KVPreviewCache (const juce::File& cacheFolder, StorageResolver storageResolver)
    : folder (cacheFolder), resolver (std::move (storageResolver))
{
    if (folder == juce::File())
        return;

    // folder-walk: the preview cache, the program's own folder
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        diskIndex[entry.getFile().getFileName()] = entry.getFile();
        cacheSize += entry.getFileSize();
    }

    // Trimming is left to the timer, so construction does not wait for files to be deleted.
    if (cacheSize.load() > trimThreshold)
        startTimer (1);
}

KVPreviewCache::~KVPreviewCache()
{
    // No trim may start while the members are being torn down.
    stopTimer();

    // The jobs' transfers are cancelled, so they end by themselves; none is killed.
    {
        const juce::ScopedLock guard (indexLock);
        for (auto* job : jobs)
            job->cancel();
    }
    // A running job still calls getAmazonUrl and addStream, so the jobs must have left the pool
    // before the streams and the job objects go.
    pool.removeAllJobs (true, -1);

    {
        const juce::ScopedLock guard (streamLock);
        streamOrder.clear();
        streams.clear();
    }
    jobs.clear();
}

juce::File KVPreviewCache::indexed (const juce::String& name)
{
    if (! isCacheName (name))
        return {};
    // The index can be older than the folder, so the file itself is checked before it is offered.
    const auto found = diskIndex.find (name);
    return found != diskIndex.end() && found->second.existsAsFile() ? found->second : juce::File();
}

bool KVPreviewCache::isCached (const juce::String& fileHash)
{
    const juce::ScopedLock guard (indexLock);
    return indexed (fileHash) != juce::File();
}

juce::InputStream* KVPreviewCache::getStream (const juce::String& itemAddress, const juce::String& fileHash)
{
    {
        const juce::ScopedLock guard (indexLock);
        // A file that cannot be opened is not the end: the preview is then fetched like one that
        // was never cached.
        if (const auto file = indexed (fileHash); file != juce::File())
            if (auto stream = file.createInputStream())
                return stream.release();
    }

    addToCache (itemAddress, fileHash, false);

    // Waited for with no lock of the cache held, so other players and jobs go on.
    pool.waitForJobsNamed (itemAddress, jobWaitMs);

    // Only the stream is taken out; the entry keeps its storage address for the next fetch of this
    // item. A failed or late job shows here as a missing entry or an empty stream, and both give
    // null.
    const juce::ScopedLock guard (streamLock);
    const auto found = streams.find (itemAddress);
    return found != streams.end() ? found->second.stream.release() : nullptr;
}

void KVPreviewCache::addToCache (const juce::String& itemAddress, const juce::String& fileHash, bool force)
{
    const juce::ScopedLock guard (indexLock);

    // The job objects belong to the jobs array, so finished ones are deleted here, once the pool
    // has let go of them. Counting down keeps the indices still to be visited valid after a
    // removal.
    for (int i = jobs.size(); --i >= 0;)
        if (! pool.contains (jobs[i]))
            jobs.remove (i);

    if (itemAddress.isEmpty() || indexed (fileHash) != juce::File() || hasOpenStream (itemAddress))
        return;

    if (force || getNumJobsFor (itemAddress) == 0)
    {
        auto* job = jobs.add (new CacheJob (*this, itemAddress));
        pool.addJob (job);
    }
}

juce::String KVPreviewCache::getAmazonUrl (const juce::String& itemAddress)
{
    const juce::ScopedLock guard (streamLock);
    const auto found = streams.find (itemAddress);
    return found != streams.end() ? found->second.storageAddress : juce::String();
}

void KVPreviewCache::addStream (const juce::String& itemAddress, const juce::String& storageAddress, juce::InputStream* stream)
{
    // Ownership is taken before the checks, so an ignored stream is deleted and not leaked.
    std::unique_ptr<juce::InputStream> owned (stream);
    if (itemAddress.isEmpty() || storageAddress.isEmpty())
        return;

    const juce::ScopedLock guard (streamLock);
    if (streams.find (itemAddress) == streams.end())
    {
        // Only a new item can push others out. With 30 entries held, the 5 oldest go and the new
        // one makes 26; their remembered addresses go with them.
        if ((int) streamOrder.size() >= maxStreams)
        {
            for (int i = 0; i < streamsDropped && ! streamOrder.empty(); ++i)
            {
                streams.erase (streamOrder.front());
                streamOrder.pop_front();
            }
        }
        streamOrder.push_back (itemAddress);
    }

    // An entry that exists keeps its place in the order; its former stream, if still there, is
    // deleted by the assignment.
    auto& entry = streams[itemAddress];
    entry.storageAddress = storageAddress;
    entry.stream = std::move (owned);
}

int KVPreviewCache::getNumStreamEntries() const
{
    const juce::ScopedLock guard (streamLock);
    return (int) streams.size();
}

bool KVPreviewCache::hasOpenStream (const juce::String& itemAddress) const
{
    const juce::ScopedLock guard (streamLock);
    const auto found = streams.find (itemAddress);
    return found != streams.end() && found->second.stream != nullptr;
}

int KVPreviewCache::getNumJobsFor (const juce::String& itemAddress) const
{
    return pool.getNumJobsNamed (itemAddress);
}

void KVPreviewCache::saveDataAsCache (const juce::MemoryBlock& data, const juce::String& name)
{
    if (! isCacheName (name) || folder == juce::File() || ! folder.createDirectory())
        return;

    const juce::ScopedLock guard (indexLock);
    // The name stands for the content, so a file already there is kept; writing it again would
    // also count its size twice.
    if (indexed (name) != juce::File())
        return;

    // Written beside the target and renamed into place: a cut write leaves no broken preview.
    const auto target = folder.getChildFile (name);
    KVWorkFile temporary (target);
    if (! temporary.getFile().replaceWithData (data.getData(), data.getSize()) || ! temporary.replaceTarget())
        return;

    // Index and size change only after the rename has succeeded, so a failed write leaves both as
    // they were.
    diskIndex[name] = target;
    cacheSize += target.getSize();
    if (cacheSize.load() > trimThreshold)
        startTimer (1);
}

// Runs once for each startTimer. The file list is copied under the lock, while sorting and
// deleting go on without it, so lookups are not held up by the disk.
void KVPreviewCache::timerCallback()
{
    stopTimer();

    std::vector<juce::File> files;
    {
        const juce::ScopedLock guard (indexLock);
        for (const auto& [name, file] : diskIndex)
            files.push_back (file);
    }

    // Most recently used last, so the oldest go first.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        return a.getLastAccessTime() < b.getLastAccessTime();
    });

    juce::int64 total = 0;
    for (const auto& file : files)
        total += file.getSize();

    for (const auto& file : files)
    {
        // With files of 400, 300 and 400 million bytes, oldest first, the total of 1,100 million
        // falls to 700 and then to 400, and the newest file stays.
        if (total < trimTarget)
            break;
        const auto size = file.getSize();
        // A file that cannot be deleted stays in the index and in the total, and the next oldest
        // is tried.
        if (file.deleteFile())
        {
            total -= size;
            const juce::ScopedLock guard (indexLock);
            diskIndex.erase (file.getFileName());
        }
    }
    cacheSize = total;
}
