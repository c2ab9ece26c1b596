/*
 * Paints panel pictures in memory and keeps them in JUCE's image cache. A lookup hashes the
 * resource name and calls the painter on a miss. The painters draw through paintImage, which owns
 * the bitmap and runs their callback before returning.
 */
#include "plugin/effects/ui/look/PanelArtwork.h"

juce::Image PanelArtwork::get (const char* resourceName, const std::function<juce::Image()>& draw)
{
    // The name is only a key and no resource is loaded. Two pictures given the same name would
    // share one entry, and the second painter would not run.
    const auto hash = juce::String (resourceName).hashCode64();
    auto image = juce::ImageCache::getFromHashCode (hash);

    if (image.isNull())
    {
        image = draw();
        juce::ImageCache::addImageToCache (image, hash);
    }

    return image;
}

juce::Image PanelArtwork::paintImage (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    // Sizes below 1 become 1, because a Graphics context needs a real bitmap. The final true
    // clears the pixels, so whatever paint leaves untouched stays transparent.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

juce::Image PanelArtwork::knobBody (int size, juce::Colour face, juce::Colour rim, bool withPointer, juce::Colour pointer)
{
    return paintImage (size, size, [=] (juce::Graphics& g)
    {
        // The inset keeps the rim inside the bitmap: at size 40 the disc spans 1 to 39, and its
        // 1-pixel outline reaches 0.5 to 39.5.
        const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) size, (float) size).reduced (1.0f);

        g.setGradientFill (juce::ColourGradient (face.brighter (0.35f), area.getX(), area.getY(),
                                                 face.darker (0.45f), area.getRight(), area.getBottom(), false));
        g.fillEllipse (area);
        g.setColour (rim);
        g.drawEllipse (area, 1.0f);

        if (withPointer)
        {
            const auto centre = area.getCentre();
            g.setColour (pointer);
            // The pointer is drawn straight up. At size 40 it runs from y = 3 to 1 + 38 * 0.32 =
            // 13.16.
            g.drawLine (centre.x, area.getY() + 2.0f, centre.x, area.getY() + area.getHeight() * 0.32f, 2.0f);
        }
    });
}
