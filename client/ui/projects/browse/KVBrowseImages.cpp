/*
 * Draws the browse icons and the default cover in code instead of loading picture files. Each
 * image function paints through drawn() on its first call and returns the cached image afterwards.
 * Copies of a juce::Image share their pixels, so drawing into a returned image would change it for
 * every caller.
 */
#include "client/ui/projects/browse/KVBrowseImages.h"

#include <functional>
#include <mutex>

namespace
{
    juce::Image drawn (int w, int h, const std::function<void (juce::Graphics&)>& draw)
    {
        // The last argument clears the bitmap, so pixels that a drawing leaves out stay
        // transparent.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    const juce::Colour grey (0xff8e8e8e), dark (0xff333333);

// Serves as a whole function body, with a separate flag and image for each function. Commas in the
// expression must stay inside the parentheses of drawn(), or the preprocessor would split it into
// several arguments.
#define KV_BROWSE_ONCE(expression) { static std::once_flag flag; static juce::Image image; \
                                     std::call_once (flag, [] { image = expression; }); return image; }
}

namespace KVBrowseImages
{
    juce::Image playRound() KV_BROWSE_ONCE (drawn (30, 30, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white.withAlpha (0.92f));
        g.fillEllipse (0.5f, 0.5f, 29.0f, 29.0f);
        juce::Path triangle;
        // The centroid lies at x = (12 + 12 + 21.5) / 3, about 15.2, so the triangle looks centred
        // in the circle around 15.
        triangle.addTriangle (12.0f, 9.0f, 12.0f, 21.0f, 21.5f, 15.0f);
        g.setColour (dark);
        g.fillPath (triangle);
    }))

    juce::Image comment() KV_BROWSE_ONCE (drawn (16, 14, [] (juce::Graphics& g)
    {
        juce::Path bubble;
        bubble.addRoundedRectangle (0.5f, 0.5f, 15.0f, 10.0f, 3.0f);
        bubble.addTriangle (3.0f, 10.0f, 8.0f, 10.0f, 3.0f, 13.5f);
        g.setColour (juce::Colours::white);
        g.fillPath (bubble);
    }))

    juce::Image moreSoftwares() KV_BROWSE_ONCE (drawn (16, 16, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0xffe5e5e5));
        g.fillRoundedRectangle (0.0f, 0.0f, 16.0f, 16.0f, 2.0f);
        g.setColour (grey);
        // The dots start at x 2.5, 6.5 and 10.5; the last ends at 13.5, which leaves 2.5 on either
        // side.
        for (int i = 0; i < 3; ++i)
            g.fillEllipse (2.5f + (float) i * 4.0f, 6.5f, 3.0f, 3.0f);
    }))

    juce::Image boxDownArrow() KV_BROWSE_ONCE (drawn (10, 7, [] (juce::Graphics& g)
    {
        juce::Path triangle;
        triangle.addTriangle (0.0f, 0.5f, 10.0f, 0.5f, 5.0f, 6.5f);
        g.setColour (grey);
        g.fillPath (triangle);
    }))

    juce::Image defaultItemThumbnail() KV_BROWSE_ONCE (drawn (145, 145, [] (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a6b7a), 0.0f, 0.0f,
                                                 juce::Colour (0xff2c3640), 145.0f, 145.0f, false));
        g.fillAll();
        // A quaver in the middle of the cover.
        g.setColour (juce::Colours::white.withAlpha (0.55f));
        g.fillEllipse (50.0f, 82.0f, 22.0f, 16.0f);
        // The stem's right edge, 68 + 4, meets the head's, 50 + 22, at x 72, where the flag starts
        // too.
        g.fillRect (68.0f, 42.0f, 4.0f, 48.0f);
        juce::Path flag;
        flag.startNewSubPath (72.0f, 42.0f);
        flag.quadraticTo (92.0f, 52.0f, 86.0f, 70.0f);
        flag.quadraticTo (86.0f, 56.0f, 72.0f, 54.0f);
        flag.closeSubPath();
        g.fillPath (flag);
    }))
}

#include "client/ui/kit/KVAppLookAndFeel.h"

juce::Font KVBrowseImages::appFont()
{
    // The cast gives null when the default look-and-feel is of another class; the plain font below
    // is then used.
    if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        return look->getFont();
    return juce::Font (15.0f);
}
