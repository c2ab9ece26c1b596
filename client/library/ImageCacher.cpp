#include "client/library/ImageCacher.h"

#include "client/model/db/DBConnector.h"
#include "client/model/db/DBWrapper.h"

JUCE_IMPLEMENT_SINGLETON (ImageCacher)

ImageCacher::~ImageCacher()
{
    clearSingletonInstance();
}

void ImageCacher::loadImagesFromDB()
{
    if (auto* connection = DBConnector::getInstance()->userConnection())
    {
        auto loaded = DBWrapper (connection).getAllImages();
        std::lock_guard<std::mutex> guard (lock);
        images.swap (loaded);
    }
}

void ImageCacher::clearUnusedImages()
{
    if (auto* connection = DBConnector::getInstance()->userConnection())
        DBWrapper (connection).clearOldImages();
}

juce::Image ImageCacher::getCachedImage (const juce::String& url) const
{
    std::lock_guard<std::mutex> guard (lock);
    const auto found = images.find (url.toStdString());
    return found != images.end() ? found->second : juce::Image();
}

juce::Image ImageCacher::getImageFromBinaryData (const void* data, int size, int width, int height)
{
    auto image = juce::ImageCache::getFromMemory (data, size);
    if (image.isValid() && width > 0 && height > 0 && (image.getWidth() != width || image.getHeight() != height))
        image = image.rescaled (width, height, juce::Graphics::highResamplingQuality);
    return image;
}
