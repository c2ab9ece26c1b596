#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <map>
#include <mutex>
#include <string>

/**
    The client's picture cache: pictures of remote addresses kept in memory and indexed in the
    local database (IMGSCACHE and the table IMAGES), and the client's own embedded pictures
    decoded once. Downloads of remote pictures join with the library's image jobs.
*/
class ImageCacher : private juce::DeletedAtShutdown
{
public:
    ImageCacher() = default;
    ~ImageCacher() override;

    JUCE_DECLARE_SINGLETON (ImageCacher, false)

    /** Reads the index of the logged-in user's database into memory. */
    void loadImagesFromDB();

    /** Drops the pictures that have not been used for long from the cache folder. */
    void clearUnusedImages();

    /** A cached picture of an address, or a null image. */
    juce::Image getCachedImage (const juce::String& url) const;

    /** An embedded picture decoded once, scaled to the size when one is given. */
    static juce::Image getImageFromBinaryData (const void* data, int size, int width = 0, int height = 0);

private:
    mutable std::mutex lock;
    std::map<std::string, juce::Image> images;
};
