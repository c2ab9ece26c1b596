#pragma once

#include <juce_graphics/juce_graphics.h>

/** Told by an image download when the picture it waited for has arrived. */
class ImageCacherThreadListener
{
public:
    virtual ~ImageCacherThreadListener() = default;
    virtual void imageLoaded (juce::Image image) = 0;
};
