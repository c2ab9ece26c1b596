#pragma once

#include "client/library/ImageCacherThreadListener.h"

/**
    Base of every record with a remote picture (users' avatars, project covers, software icons,
    notification and invitation pictures).

    The record names the picture's address; the picture and a copy of it 15 pixels high arrive
    later, possibly on a download thread while views paint the record on the message thread,
    so the pictures are swapped under a lock of their own.
*/
class KVThumbnailInterface : public ImageCacherThreadListener
{
public:
    KVThumbnailInterface() = default;
    KVThumbnailInterface (const KVThumbnailInterface& other);
    KVThumbnailInterface& operator= (const KVThumbnailInterface& other);
    ~KVThumbnailInterface() override;

    void imageLoaded (juce::Image image) override;

    /** The picture (null until it arrived). A record whose picture is null, or that has
        neither asked for it nor received it, first asks the image cache to load it. */
    juce::Image getThumbnail();

    /** The same request rule; the copy 15 pixels high. */
    juce::Image getThumbnail15();

    /** Takes a picture: leaves the waiting lists of the image cache, stores it, makes the
        15-pixel-high copy and marks it loaded. */
    void setThumbnail (const juce::Image& image);

    /** The picture's address. */
    juce::String getThumbnailURL() const;
    void setThumbnailURL (const juce::String& address);

    /** The pictures as they are at this moment (null until one arrived). */
    juce::Image getLoadedThumbnail() const;
    juce::Image getLoadedThumbnail15() const;
    bool isThumbnailLoaded() const;
    bool isThumbnailRequested() const;

    /** Whether no picture will come: the record names none, or its load ended without one
        (the address failed or the picture was refused). Views then draw their default. */
    bool isThumbnailMissing() const;

protected:
    juce::String thumbnailUrl;

private:
    void requestIfNeeded();

    mutable juce::SpinLock pictureLock;
    juce::Image thumbnail, thumbnail15;
    bool loaded = false;
    bool requested = false;
};
