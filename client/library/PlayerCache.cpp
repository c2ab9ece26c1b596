#include "client/library/PlayerCache.h"

#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/net/Web.h"

#include <algorithm>

JUCE_IMPLEMENT_SINGLETON (PlayerCache)

namespace
{
    constexpr int storageTimeoutMs = 10000;
    constexpr int jobWaitMs = 10000;

    /** Most recently accessed first. */
    struct FilesSorterByAccess
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            const auto ta = a.getLastAccessTime(), tb = b.getLastAccessTime();
            return ta < tb ? 1 : (tb < ta ? -1 : 0);
        }
    };
}

bool PlayerCache::isCacheName (const juce::String& name)
{
    return name.isNotEmpty() && name.length() <= 128 && name.containsOnly ("0123456789abcdefABCDEF");
}

PlayerCache::PlayerCache()
    : folder (juce::File::isAbsolutePath (IUserDataManager::getManager()->getPlayerCacheDirectory())
                  ? juce::File (IUserDataManager::getManager()->getPlayerCacheDirectory()) : juce::File())
{
    if (folder == juce::File())
        return;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        diskIndex[file.getFileName()] = file;
        cacheSize += file.getSize();
        cacheFiles.add (file);
    }

    if (cacheSize.load() > trimThreshold)
        startTimer (1);
}

PlayerCache::~PlayerCache()
{
    stopTimer();

    // Jobs end by their flag and their cancelled connections; none is killed.
    {
        const juce::ScopedLock guard (jobLock);
        for (auto* job : jobs)
            job->cancel();
    }
    pool.removeAllJobs (true, -1);

    {
        const juce::ScopedLock guard (streamLock);
        streamOrder.clear();
        streams.clear();
    }
    jobs.clear();
    clearSingletonInstance();
}

bool PlayerCache::isIndexed (const juce::String& name)
{
    if (! isCacheName (name))
        return false;
    const auto found = diskIndex.find (name);
    return found != diskIndex.end() && found->second.existsAsFile();
}

bool PlayerCache::isCached (const juce::String& fileHash)
{
    const juce::ScopedLock guard (jobLock);
    return isIndexed (fileHash);
}

juce::InputStream* PlayerCache::getStream (const juce::String& itemAddress, const juce::String& fileHash)
{
    {
        const juce::ScopedLock guard (jobLock);
        if (isIndexed (fileHash))
            if (auto stream = diskIndex[fileHash].createInputStream())
                return stream.release();
    }

    addToCache (itemAddress, fileHash, false);

    // Waited for outside every lock of the cache, so other play threads and jobs go on.
    for (int i = 0; i < pool.getNumJobs(); ++i)
    {
        if (auto* job = pool.getJob (i); job != nullptr && job->getJobName() == itemAddress)
        {
            pool.waitForJobToFinish (job, jobWaitMs);
            break;
        }
    }

    const juce::ScopedLock guard (streamLock);
    const auto found = streams.find (itemAddress);
    return found != streams.end() ? found->second.stream.release() : nullptr;
}

void PlayerCache::addToCache (const juce::String& itemAddress, const juce::String& fileHash, bool force)
{
    const juce::ScopedLock guard (jobLock);

    if (isIndexed (fileHash) || hasOpenStream (itemAddress))
        return;

    bool queued = false;
    for (int i = 0; i < pool.getNumJobs() && ! queued; ++i)
        if (auto* job = pool.getJob (i); job != nullptr && job->getJobName() == itemAddress)
            queued = true;

    if (force || ! queued)
    {
        auto* job = new CacheJob (*this, itemAddress);
        jobs.add (job);
        pool.addJob (job, false);
    }

    for (int i = jobs.size(); --i >= 0;)
        if (! pool.contains (jobs[i]))
            jobs.remove (i);
}

juce::String PlayerCache::getAmazonUrl (const juce::String& itemAddress)
{
    const juce::ScopedLock guard (streamLock);
    const auto found = streams.find (itemAddress);
    return found != streams.end() ? found->second.storageAddress : juce::String();
}

void PlayerCache::addStream (const juce::String& itemAddress, const juce::String& storageAddress, juce::InputStream* stream)
{
    std::unique_ptr<juce::InputStream> owned (stream);
    if (itemAddress.isEmpty() || storageAddress.isEmpty())
        return;

    const juce::ScopedLock guard (streamLock);
    const bool created = streams.find (itemAddress) == streams.end();
    auto& entry = streams[itemAddress];
    entry.stream = std::move (owned);
    entry.storageAddress = storageAddress;

    if (! created)
        return;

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

int PlayerCache::getNumStreamEntries() const
{
    const juce::ScopedLock guard (streamLock);
    return (int) streams.size();
}

bool PlayerCache::hasOpenStream (const juce::String& itemAddress) const
{
    const juce::ScopedLock guard (streamLock);
    const auto found = streams.find (itemAddress);
    return found != streams.end() && found->second.stream != nullptr;
}

int PlayerCache::getNumJobsFor (const juce::String& itemAddress) const
{
    int n = 0;
    for (int i = 0; i < pool.getNumJobs(); ++i)
        if (auto* job = pool.getJob (i); job != nullptr && job->getJobName() == itemAddress)
            ++n;
    return n;
}

void PlayerCache::saveDataAsCache (const juce::MemoryBlock& data, const juce::String& name)
{
    if (! isCacheName (name) || folder == juce::File())
        return;

    const juce::ScopedLock guard (jobLock);
    if (isIndexed (name))
        return;

    const auto target = folder.getChildFile (name);
    if (! folder.createDirectory())
        return;

    // Written beside the target and renamed into place: a cut write leaves no broken preview.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    if (! temporary.getFile().replaceWithData (data.getData(), data.getSize())
        || ! temporary.overwriteTargetFileWithTemporary())
        return;

    diskIndex[name] = target;
    cacheSize += target.getSize();
    {
        const juce::ScopedLock files (filesLock);
        cacheFiles.add (target);
    }

    if (cacheSize.load() > trimThreshold)
        startTimer (1);
}

void PlayerCache::timerCallback()
{
    if (cacheSize.load() > trimThreshold)
    {
        juce::Array<juce::File> sorted;
        {
            const juce::ScopedLock files (filesLock);
            FilesSorterByAccess sorter;
            cacheFiles.sort (sorter);
            sorted = cacheFiles;
        }

        juce::int64 remaining = cacheSize.load();
        int first = sorted.size();
        while (first > 0 && remaining >= trimTarget)
            remaining -= sorted[--first].getSize();

        for (int i = first; i < sorted.size(); ++i)
        {
            const auto file = sorted[i];
            const auto size = file.getSize();
            if (file.deleteFile())
            {
                const juce::ScopedLock files (filesLock);
                cacheFiles.removeFirstMatchingValue (file);
            }
            else
            {
                remaining += size;
            }
        }

        cacheSize = juce::jmax ((juce::int64) 0, remaining);
    }

    stopTimer();
}

//==============================================================================
PlayerCache::CacheJob::CacheJob (PlayerCache& cache, const juce::String& address)
    : juce::ThreadPoolJob (address), itemAddress (address), owner (cache)
{
}

void PlayerCache::CacheJob::cancel()
{
    signalJobShouldExit();
    const juce::ScopedLock guard (openingLock);
    if (opening != nullptr)
        opening->cancel();
}

std::unique_ptr<juce::InputStream> PlayerCache::CacheJob::openStorage (const juce::String& storageAddress)
{
    if (! WEB::isWebAddress (storageAddress) || shouldExit())
        return {};

    auto stream = std::make_unique<juce::WebInputStream> (juce::URL (storageAddress), false);
    stream->withConnectionTimeout (storageTimeoutMs).withNumRedirectsToFollow (5);
    {
        const juce::ScopedLock guard (openingLock);
        opening = stream.get();
    }

    const bool connected = ! shouldExit() && stream->connect (nullptr);

    const juce::ScopedLock guard (openingLock);
    opening = nullptr;
    if (! connected || stream->getStatusCode() < 200 || stream->getStatusCode() > 299)
        return {};
    return stream;
}

juce::ThreadPoolJob::JobStatus PlayerCache::CacheJob::runJob()
{
    try
    {
        auto storage = owner.getAmazonUrl (itemAddress);
        std::unique_ptr<juce::InputStream> stream;

        if (storage.isNotEmpty())
            stream = openStorage (storage);

        if (stream == nullptr && ! shouldExit())
        {
            const auto reply = WEB::GET (itemAddress.toStdString(), Api::username(), Api::password(), 30);
            storage = KVJson::text (KVJson::parse (reply), "url").trim();
            stream = openStorage (storage);
        }

        owner.addStream (itemAddress, storage, stream.release());
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    return jobHasFinished;
}
