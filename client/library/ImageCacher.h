#pragma once

#include "client/library/ImageCacherThreadListener.h"
#include "client/net/KVShutdown.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class KVThumbnailInterface;
class ImageCacher;

/**
    One picture download of the image cache, named by the picture's address. Every record that
    waits for the same address listens to the same job; the job tells them on its pool thread.
*/
class ImageCacherThread : public juce::ThreadPoolJob
{
public:
    ImageCacherThread (ImageCacher& owner, const juce::String& address);

    JobStatus runJob() override;

    const juce::String& getAddress() const { return address; }

    /** The listener list is guarded by the cacher's lock (see ImageCacher). */
    void addListener (ImageCacherThreadListener*);
    void removeListener (ImageCacherThreadListener*);
    int getNumListeners() const;

    /** Tells the job to stop and breaks off a connection it is opening. */
    void cancel();

private:
    friend class ImageCacher;

    juce::Image download (juce::MemoryBlock& bytes);

    ImageCacher& owner;
    const juce::String address;
    std::vector<ImageCacherThreadListener*> listeners;

    juce::CriticalSection streamLock;
    juce::WebInputStream* opening = nullptr;
};

/**
    The client's picture cache: pictures of remote addresses loaded in the background by at
    most eight jobs, kept in memory by address for the whole run, and copied to the images
    folder with a row of the table IMAGES so that the next start finds them without the
    network. When no job is left it tells its action listeners "ALL_THUMBNAILS_LOADED".

    One lock (the cacher's) guards the memory map, the job list and the listener lists of all
    jobs, and a job tells its listeners while it holds it: a record that leaves the lists (for
    example because it is being deleted) waits until a delivery to it has ended, and a record
    asking for a picture finds it either in the memory map or in the job that still runs.
*/
class ImageCacher : public juce::ActionBroadcaster,
                    private juce::Timer,
                    private juce::DeletedAtShutdown
{
public:
    ImageCacher();
    ~ImageCacher() override;

    KV_DECLARE_SINGLETON (ImageCacher)

    /** Hands the record its picture from memory, joins the download of its address, or
        starts one. Records with an empty address ask for nothing. */
    void loadThumbnail (KVThumbnailInterface* record);

    /** Removes the record from the listener list of every job. */
    void deregister (ImageCacherThreadListener* record);

    /** Stores a picture (null for an address that gave none) in the memory map. */
    void addImage (const juce::String& address, const juce::Image& image);

    /** A picture of the memory map, or a null image. */
    juce::Image getCachedImage (const juce::String& address) const;

    /** Reads every picture indexed in the logged-in user's database into memory (an address
        already in memory keeps its picture). */
    void loadImagesFromDB();

    /** Drops the pictures that have not been used for a week from the images folder. */
    void clearUnusedImages();

    /** At the program's end, before any service goes: no picture is asked for any more, and
        the running downloads are cancelled and awaited. Message thread. */
    void stopDownloads();

    /** The picture recorded on disk for an address (its last use is noted), or a null image. */
    static juce::Image getImageWithURL (const juce::String& address);

    /** Copies a downloaded picture to the images folder and records it. */
    static void saveImageForCaching (juce::Image& image, const juce::String& address, juce::ImageFileFormat* format);

    /** An embedded picture decoded once through the framework's image cache; rescaled to
        width x height when both are given. */
    static juce::Image getImageFromBinaryData (const void* data, juce::uint64 size,
                                               unsigned long width = 0, unsigned long height = 0);

    /** Downloads waiting or running, and every job made so far (finished ones stay listed). */
    int getNumRunningJobs() const;
    int getNumJobsMade() const;
    /** Whether the download threads are there: only while downloads wait or run, up to the
        settling message. */
    bool hasDownloadThreads() const;

    /** The settling period of "ALL_THUMBNAILS_LOADED" (500 ms); tests shorten it. */
    static void setSettleIntervalMs (int milliseconds);

    /** How long a picture's server may keep silent, connecting or sending, before its
        download gives up (10 s); tests shorten it. */
    static void setPictureWaitMs (int milliseconds);

    static constexpr int maxJobs = 8;

    /** Pictures above this size are not read (a reply that large is no avatar). */
    static constexpr int maxPictureBytes = 32 * 1024 * 1024;

private:
    friend class ImageCacherThread;

    void timerCallback() override;

    /** The job's end: the picture into the memory map and to its listeners, all under the
        lock. */
    void finishJob (ImageCacherThread& job, const juce::Image& image);

    juce::CriticalSection lock;
    std::unique_ptr<juce::ThreadPool> pool;
    std::map<juce::String, juce::Image> images;
    juce::OwnedArray<ImageCacherThread> jobs;
    std::atomic<bool> accepting { false };
};
