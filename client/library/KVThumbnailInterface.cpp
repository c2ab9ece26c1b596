/*
 * Keeps a record's picture and its 15-pixel-high copy, and asks the image cache for them while no
 * picture is there. getThumbnail() and getThumbnail15() start the load and then return what is
 * stored at that moment. The picture comes in through imageLoaded() to setThumbnail(), which
 * replaces the picture, the copy and the marks in one step under pictureLock. That lock is held
 * just to read or write these fields, never across a call to the image cache.
 */
#include "client/library/KVThumbnailInterface.h"

#include "client/library/ImageCacher.h"

KVThumbnailInterface::KVThumbnailInterface (const KVThumbnailInterface& other)
    : ImageCacherThreadListener()
{
    *this = other;
}

KVThumbnailInterface& KVThumbnailInterface::operator= (const KVThumbnailInterface& other)
{
    if (this == &other)
        return *this;

    // The other record's fields pass through locals so that the two locks are never held together;
    // two threads assigning a to b and b to a would otherwise wait for each other.
    juce::Image image, image15;
    bool otherLoaded, otherRequested;
    {
        const juce::SpinLock::ScopedLockType guard (other.pictureLock);
        image = other.thumbnail;
        image15 = other.thumbnail15;
        otherLoaded = other.loaded;
        otherRequested = other.requested;
    }

    thumbnailUrl = other.thumbnailUrl;

    const juce::SpinLock::ScopedLockType guard (pictureLock);
    thumbnail = image;
    thumbnail15 = image15;
    loaded = otherLoaded;
    requested = otherRequested;
    return *this;
}

KVThumbnailInterface::~KVThumbnailInterface()
{
    // A download still waiting to hand this record its picture must not find it any more.
    if (auto* cacher = ImageCacher::getInstanceWithoutCreating())
        cacher->deregister (this);
}

void KVThumbnailInterface::requestIfNeeded()
{
    {
        const juce::SpinLock::ScopedLockType guard (pictureLock);
        // A null picture asks again whatever the marks say, so a copy that took over only the
        // requested mark still asks for itself.
        if (thumbnail.isValid() && (requested || loaded))
            return;
        requested = true;
    }

    if (thumbnailUrl.isNotEmpty())
        ImageCacher::getInstance()->loadThumbnail (this);
}

juce::Image KVThumbnailInterface::getThumbnail()
{
    requestIfNeeded();
    return getLoadedThumbnail();
}

juce::Image KVThumbnailInterface::getThumbnail15()
{
    requestIfNeeded();
    return getLoadedThumbnail15();
}

void KVThumbnailInterface::imageLoaded (juce::Image image)
{
    setThumbnail (image);
}

void KVThumbnailInterface::setThumbnail (const juce::Image& image)
{
    if (auto* cacher = ImageCacher::getInstanceWithoutCreating())
        cacher->deregister (this);

    juce::Image small;

    if (image.isValid() && image.getHeight() > 0)
    {
        // A picture of 300 by 200 gives 22.5, cut to 22; one of 20 by 400 gives 0.75, cut to 0 and
        // raised to 1 below.
        const auto width = (int) ((double) image.getWidth() / (double) image.getHeight() * 15.0);
        small = image.rescaled (juce::jmax (1, width), 15, juce::Graphics::mediumResamplingQuality);
    }

    const juce::SpinLock::ScopedLockType guard (pictureLock);
    thumbnail = image;
    thumbnail15 = small;
    // Set for a null picture too: this is how a load that brought nothing shows in
    // isThumbnailMissing().
    loaded = true;
    requested = false;
}

juce::String KVThumbnailInterface::getThumbnailURL() const              { return thumbnailUrl; }
void KVThumbnailInterface::setThumbnailURL (const juce::String& address) { thumbnailUrl = address; }

juce::Image KVThumbnailInterface::getLoadedThumbnail() const
{
    const juce::SpinLock::ScopedLockType guard (pictureLock);
    return thumbnail;
}

juce::Image KVThumbnailInterface::getLoadedThumbnail15() const
{
    const juce::SpinLock::ScopedLockType guard (pictureLock);
    return thumbnail15;
}

bool KVThumbnailInterface::isThumbnailLoaded() const
{
    const juce::SpinLock::ScopedLockType guard (pictureLock);
    return loaded;
}

bool KVThumbnailInterface::isThumbnailRequested() const
{
    const juce::SpinLock::ScopedLockType guard (pictureLock);
    return requested;
}

bool KVThumbnailInterface::isThumbnailMissing() const
{
    if (thumbnailUrl.isEmpty())
        return true;

    const juce::SpinLock::ScopedLockType guard (pictureLock);
    return loaded && ! thumbnail.isValid();
}
