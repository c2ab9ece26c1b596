#include "client/library/ImageCacher.h"

#include "client/library/KVThumbnailInterface.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/Web.h"
#include "platform/KVSafeImage.h"

#include <algorithm>
#include <limits>

JUCE_IMPLEMENT_SINGLETON (ImageCacher)

namespace
{
    std::atomic<int> settleIntervalMs { 500 };
    std::atomic<int> pictureWaitMs { 10000 };
}

//==============================================================================
ImageCacherThread::ImageCacherThread (ImageCacher& cacher, const juce::String& pictureAddress)
    : juce::ThreadPoolJob (pictureAddress), owner (cacher), address (pictureAddress)
{
}

void ImageCacherThread::addListener (ImageCacherThreadListener* listener)
{
    const juce::ScopedLock guard (owner.lock);
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void ImageCacherThread::removeListener (ImageCacherThreadListener* listener)
{
    const juce::ScopedLock guard (owner.lock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

int ImageCacherThread::getNumListeners() const
{
    const juce::ScopedLock guard (owner.lock);
    return (int) listeners.size();
}

void ImageCacherThread::cancel()
{
    signalJobShouldExit();
    const juce::ScopedLock guard (streamLock);
    if (opening != nullptr)
        opening->cancel();
}

juce::Image ImageCacherThread::download (juce::MemoryBlock& bytes)
{
    // The address comes from the server's data: only the web's own schemes are opened, and
    // only a successful reply is taken for a picture.
    if (! WEB::isWebAddress (address) || shouldExit())
        return {};

    // A server that accepts and never answers, or stops sending, ends the job after the
    // time-out, as the other pictures' and the previews' streams do.
    juce::WebInputStream stream (juce::URL (address), false);
    stream.withConnectionTimeout (pictureWaitMs.load()).withNumRedirectsToFollow (5);

    // Published while it lives, so that cancel() can break off a connection or a read that
    // stalls.
    struct Published
    {
        Published (ImageCacherThread& j, juce::WebInputStream* s) : job (j) { set (s); }
        ~Published() { set (nullptr); }
        void set (juce::WebInputStream* s) { const juce::ScopedLock guard (job.streamLock); job.opening = s; }
        ImageCacherThread& job;
    } published (*this, &stream);

    if (shouldExit() || ! stream.connect (nullptr) || shouldExit())
        return {};

    const auto status = stream.getStatusCode();
    if (status < 200 || status > 299)
        return {};

    juce::MemoryOutputStream out (bytes, false);
    char buffer[16384];

    while (! stream.isExhausted() && ! shouldExit())
    {
        const auto got = stream.read (buffer, (int) sizeof (buffer));
        if (got <= 0)
            break;
        if (out.getDataSize() + (size_t) got > (size_t) ImageCacher::maxPictureBytes)
            return {};
        out.write (buffer, (size_t) got);
    }

    out.flush();
    if (shouldExit() || bytes.getSize() == 0)
        return {};

    // A picture the door refuses is no picture: the records keep their default.
    return KVSafeImage::decode (bytes.getData(), bytes.getSize());
}

juce::ThreadPoolJob::JobStatus ImageCacherThread::runJob()
{
    auto picture = ImageCacher::getImageWithURL (address);

    juce::MemoryBlock bytes;
    bool fromNetwork = false;

    if (! picture.isValid() && ! shouldExit())
    {
        picture = download (bytes);
        fromNetwork = picture.isValid();
    }

    owner.finishJob (*this, picture);

    if (fromNetwork && ! shouldExit())
    {
        juce::MemoryInputStream rewound (bytes, false);
        if (auto* format = juce::ImageFileFormat::findImageFormatForStream (rewound))
            ImageCacher::saveImageForCaching (picture, address, format);
    }

    return jobHasFinished;
}

//==============================================================================
ImageCacher::ImageCacher()
{
    images[juce::String ("Image::null")] = juce::Image();
    accepting = true;
}

ImageCacher::~ImageCacher()
{
    // A job still refers to the cacher.
    stopDownloads();

    {
        const juce::ScopedLock guard (lock);
        images.clear();
    }

    removeAllActionListeners();
    jobs.clear();
    pool.reset();
    clearSingletonInstance();
}

void ImageCacher::stopDownloads()
{
    accepting = false;
    stopTimer();

    // The pool is made under the lock by a request from any thread, and dropped only on the
    // message thread, this one: it is read under the lock and waited for outside it, since a
    // job that ends takes the lock to tell its listeners.
    juce::ThreadPool* running = nullptr;
    {
        const juce::ScopedLock guard (lock);
        for (auto* job : jobs)
            job->cancel();
        running = pool.get();
    }
    if (running != nullptr)
        running->removeAllJobs (true, -1);
}

void ImageCacher::setSettleIntervalMs (int milliseconds)
{
    settleIntervalMs = juce::jmax (1, milliseconds);
}

void ImageCacher::setPictureWaitMs (int milliseconds)
{
    pictureWaitMs = juce::jmax (1, milliseconds);
}

void ImageCacher::loadThumbnail (KVThumbnailInterface* record)
{
    if (record == nullptr || ! accepting)
        return;

    const auto address = record->getThumbnailURL();
    if (address.isEmpty())
        return;

    const juce::ScopedLock guard (lock);

    // A picture in memory, or an address that gave none before: answered at once, never
    // fetched again in this run.
    const auto known = images.find (address);
    if (known != images.end())
    {
        record->setThumbnail (known->second);
        return;
    }

    for (auto* job : jobs)
        if (job->getAddress() == address && pool != nullptr && pool->contains (job))
        {
            job->addListener (record);
            return;
        }

    auto* job = jobs.add (new ImageCacherThread (*this, address));
    job->addListener (record);
    // The pool's threads are made for the downloads and go when they have all ended (idle,
    // each would still wake twice a second to look for work).
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (maxJobs);
    pool->addJob (job, false);

    // The settling message is sent on the message thread's timer; a request from another
    // thread starts it there.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        startTimer (settleIntervalMs);
    else
        juce::MessageManager::callAsync ([] {
            if (auto* cacher = ImageCacher::getInstanceWithoutCreating())
                cacher->startTimer (settleIntervalMs);
        });
}

void ImageCacher::deregister (ImageCacherThreadListener* record)
{
    const juce::ScopedLock guard (lock);
    for (auto* job : jobs)
        job->removeListener (record);
}

void ImageCacher::addImage (const juce::String& address, const juce::Image& image)
{
    const juce::ScopedLock guard (lock);
    images[address] = image;
}

juce::Image ImageCacher::getCachedImage (const juce::String& address) const
{
    const juce::ScopedLock guard (lock);
    const auto found = images.find (address);
    return found != images.end() ? found->second : juce::Image();
}

void ImageCacher::finishJob (ImageCacherThread& job, const juce::Image& image)
{
    const juce::ScopedLock guard (lock);
    addImage (job.getAddress(), image);

    if (! image.isValid())
        return;

    // Last listener first; each one leaves the list as it takes the picture.
    while (! job.listeners.empty())
    {
        auto* listener = job.listeners.back();
        job.listeners.pop_back();
        listener->imageLoaded (image);
    }
}

void ImageCacher::loadImagesFromDB()
{
    auto* connection = userDatabaseConnection();
    if (connection == nullptr)
        return;

    auto stored = DBWrapper (connection).getAllImages();

    const juce::ScopedLock guard (lock);
    for (auto& entry : stored)
        images.emplace (juce::String (entry.first), entry.second);
}

void ImageCacher::clearUnusedImages()
{
    if (auto* connection = userDatabaseConnection())
        DBWrapper (connection).clearOldImages();
}

juce::Image ImageCacher::getImageWithURL (const juce::String& address)
{
    if (getInstanceWithoutCreating() == nullptr)
        return {};

    auto* connection = userDatabaseConnection();
    if (connection == nullptr)
        return {};

    juce::File file;
    return DBWrapper (connection).getImageWithURL (address, file);
}

void ImageCacher::saveImageForCaching (juce::Image& image, const juce::String& address, juce::ImageFileFormat* format)
{
    if (auto* connection = userDatabaseConnection())
        DBWrapper (connection).addImageInfoToDB (image, address, format);
}

juce::Image ImageCacher::getImageFromBinaryData (const void* data, juce::uint64 size, unsigned long width, unsigned long height)
{
    if (data == nullptr || size == 0 || size > (juce::uint64) std::numeric_limits<int>::max())
        return {};

    // Decoded once a run, kept by the address of the compiled-in bytes.
    const auto key = (juce::int64) reinterpret_cast<juce::pointer_sized_int> (data);
    auto image = juce::ImageCache::getFromHashCode (key);

    if (! image.isValid())
    {
        image = KVSafeImage::decode (data, (size_t) size);
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, key);
    }

    if (image.isValid() && width != 0 && height != 0)
        image = image.rescaled ((int) width, (int) height, juce::Graphics::mediumResamplingQuality);
    return image;
}

int ImageCacher::getNumRunningJobs() const
{
    const juce::ScopedLock guard (lock);
    return pool != nullptr ? pool->getNumJobs() : 0;
}

bool ImageCacher::hasDownloadThreads() const
{
    const juce::ScopedLock guard (lock);
    return pool != nullptr;
}

int ImageCacher::getNumJobsMade() const
{
    const juce::ScopedLock guard (lock);
    return jobs.size();
}

void ImageCacher::timerCallback()
{
    std::unique_ptr<juce::ThreadPool> idle;
    {
        const juce::ScopedLock guard (lock);
        if (pool != nullptr && pool->getNumJobs() > 0)
            return;
        idle = std::move (pool);
    }

    // Out of the lock: a thread that is ending may still be on its way out of a job.
    idle.reset();
    stopTimer();
    sendActionMessage ("ALL_THUMBNAILS_LOADED");
}
