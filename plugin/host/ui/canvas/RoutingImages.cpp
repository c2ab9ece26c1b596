/*
 * Paints the editor's small pictures in code and hands them out through the shared image cache.
 * Each picture function passes a key, a size and a painter to cachedPicture, which runs the
 * painter only when the cache has no valid image for that key.
 */
#include "plugin/host/ui/canvas/RoutingImages.h"

#include "plugin/host/ui/canvas/GraphEditorPanelConsts.h"

juce::Image RoutingImages::cachedPicture (const char* key, int width, int height,
                                          const std::function<void (juce::Graphics&)>& paint)
{
    // Only the key is hashed, not the size or the painter, so two different pictures must never
    // share a key.
    const auto hash = (juce::int64) juce::String ("RoutingImages/" + juce::String (key)).hashCode64();
    auto image = juce::ImageCache::getFromHashCode (hash);

    if (image.isValid())
        return image;

    image = juce::Image (juce::Image::ARGB, width, height, true);
    {
        // The inner scope ends the Graphics context, and with it all drawing, before the image is
        // cached and returned.
        juce::Graphics g (image);
        paint (g);
    }
    juce::ImageCache::addImageToCache (image, hash);
    return image;
}

juce::Image RoutingImages::routing_window_background_png()
{
    // A dark board with a faint grid every 20 pixels, seamless when tiled.
    return cachedPicture ("routing_window_background_png", 100, 100, [] (juce::Graphics& g)
    {
        g.fillAll (juce::Colour (52, 54, 56));
        g.setColour (juce::Colour (60, 62, 64));

        // Lines fall at 0, 20, 40, 60 and 80; the one due at 100 is the next tile's line at 0.
        for (int i = 0; i < 100; i += 20)
        {
            g.fillRect (i, 0, 1, 100);
            g.fillRect (0, i, 100, 1);
        }
    });
}

namespace
{
    /** A pin: a dark frame around a core that starts coreTop pixels down (an output pin's
        core runs up to its coloured cap). */
    juce::Image pinPicture (const char* key, int height, juce::Colour core, int coreTop)
    {
        return RoutingImages::cachedPicture (key, 5, height, [=] (juce::Graphics& g)
        {
            g.setColour (juce::Colour (30, 30, 30));
            g.fillRect (0, 0, 5, height);
            g.setColour (core);
            // One frame row stays free at the bottom: an input core covers rows 1 to 3 of 5, an
            // output core rows 0 to 16 of 18.
            g.fillRect (1, coreTop, 3, height - coreTop - 1);
        });
    }
}

juce::Image RoutingImages::routing_window_pin_in_png()
{
    return pinPicture ("routing_window_pin_in_png", 5, juce::Colour (200, 200, 200), 1);
}

juce::Image RoutingImages::routing_window_pin_out_png()
{
    return pinPicture ("routing_window_pin_out_png", 18, juce::Colour (90, 90, 90), 0);
}
