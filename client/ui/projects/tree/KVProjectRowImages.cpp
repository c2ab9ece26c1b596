/*
 * Draws small icons and badges in code, so that no picture files are needed. Each public function
 * is a KV_ONCE body around drawn() or badge(): the first call paints the picture and later calls
 * return the same one. Sizes and coordinates are fixed pixels, so a different size means new
 * coordinates as well.
 */
#include "client/ui/projects/tree/KVProjectRowImages.h"

#include <functional>
#include <mutex>

namespace
{
    /** An ARGB picture drawn by the function, made once and shared. */
    juce::Image drawn (int w, int h, const std::function<void (juce::Graphics&)>& draw)
    {
        // The last argument clears the image, so whatever the function does not paint stays
        // transparent.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        draw (g);
        return image;
    }

    const juce::Colour grey (0xff8e8e8e), blue (0xff44b4e3), green (0xff3bd154), red (0xfff25227);

    juce::Image badge (juce::Colour colour, const juce::String& text)
    {
        return drawn (35, 21, [colour, text] (juce::Graphics& g)
        {
            g.setColour (colour);
            // The half pixel inset leaves the same soft margin on all sides: the shape ends at
            // 34.5 of 35 and at 20.5 of 21.
            g.fillRoundedRectangle (0.5f, 0.5f, 34.0f, 20.0f, 4.0f);
            g.setColour (juce::Colours::white);
            g.setFont (10.0f);
            g.drawText (text, 0, 0, 35, 21, juce::Justification::centred, false);
        });
    }

// Forms a whole function body with its own flag and image, and call_once lets several threads ask
// at the same time. The expression sits in a lambda without captures, so it can use namespace
// constants but no parameters. Copies of a juce::Image share their pixels: a caller that paints
// into the result changes it for everybody.
#define KV_ONCE(expression) { static std::once_flag flag; static juce::Image image; \
                              std::call_once (flag, [] { image = expression; }); return image; }
}

namespace KVProjectRowImages
{
    juce::Image folderClosed() KV_ONCE (drawn (15, 15, [] (juce::Graphics& g)
    {
        g.setColour (grey);
        g.fillRect (1, 3, 6, 2);
        g.drawRect (1, 4, 13, 9);
    }))

    juce::Image folderOpen() KV_ONCE (drawn (15, 15, [] (juce::Graphics& g)
    {
        g.setColour (grey);
        g.fillRect (1, 3, 6, 2);
        g.drawRect (1, 4, 13, 9);
        // The filled front, from 3 to 14 across and 7 to 13 down, is all that sets the open folder
        // apart from the closed one.
        g.fillRect (3, 7, 11, 6);
    }))

    juce::Image favIcon() KV_ONCE (drawn (16, 16, [] (juce::Graphics& g)
    {
        g.setColour (blue);
        g.fillRoundedRectangle (0.0f, 0.0f, 16.0f, 16.0f, 3.0f);
        g.setColour (juce::Colours::white);
        g.fillEllipse (5.0f, 5.0f, 6.0f, 6.0f);
    }))

    juce::Image downloadIndicator() KV_ONCE (drawn (12, 12, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0xff79f4ff));
        g.fillEllipse (0.0f, 0.0f, 12.0f, 12.0f);
        g.setColour (juce::Colour (0xff38aaab));
        juce::Path arrow;
        // Points down from y = 2 to y = 10; the head is 6 wide and takes the last 4 pixels, from y
        // = 6.
        arrow.addArrow ({ 6.0f, 2.0f, 6.0f, 10.0f }, 2.0f, 6.0f, 4.0f);
        g.fillPath (arrow);
    }))

    juce::Image plus() KV_ONCE (drawn (7, 18, [] (juce::Graphics& g)
    {
        g.setColour (grey);
        g.fillRect (0, 8, 7, 1);
        g.fillRect (3, 5, 1, 7);
    }))

    juce::Image comment() KV_ONCE (drawn (16, 14, [] (juce::Graphics& g)
    {
        g.setColour (grey);
        g.drawRoundedRectangle (0.5f, 0.5f, 15.0f, 10.0f, 3.0f, 1.0f);
        g.fillRect (4, 10, 3, 4);
    }))

    juce::Image playSmall() KV_ONCE (drawn (15, 15, [] (juce::Graphics& g)
    {
        g.setColour (grey);
        g.drawEllipse (0.5f, 0.5f, 14.0f, 14.0f, 1.0f);
        juce::Path triangle;
        triangle.addTriangle (5.5f, 4.0f, 5.5f, 11.0f, 11.0f, 7.5f);
        g.fillPath (triangle);
    }))

    juce::Image externalLink() KV_ONCE (drawn (12, 12, [] (juce::Graphics& g)
    {
        g.setColour (grey);
        g.drawRect (0, 3, 9, 9);
        g.drawLine (5.0f, 7.0f, 11.0f, 1.0f, 1.5f);
        // Two bars, each 2 thick, meet in the upper right corner and form the head of the arrow.
        g.fillRect (7, 0, 5, 2);
        g.fillRect (10, 0, 2, 5);
    }))

    juce::Image accept()  KV_ONCE (badge (green, "OK"))
    juce::Image decline() KV_ONCE (badge (red, "NO"))
    juce::Image pending() KV_ONCE (badge (grey, "..."))

    juce::Image tick() KV_ONCE (drawn (10, 10, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::black);
        juce::Path path;
        path.startNewSubPath (1.0f, 5.0f);
        path.lineTo (4.0f, 8.0f);
        path.lineTo (9.0f, 1.0f);
        g.strokePath (path, juce::PathStrokeType (1.5f));
    }))

    juce::Image search() KV_ONCE (drawn (16, 16, [] (juce::Graphics& g)
    {
        g.setColour (grey);
        g.drawEllipse (1.5f, 1.5f, 9.0f, 9.0f, 1.5f);
        // The circle has its centre at 6 and a radius of 4.5, so its rim crosses the diagonal near
        // 9.2 and the handle joins it at 9.5.
        g.drawLine (9.5f, 9.5f, 14.5f, 14.5f, 2.0f);
    }))

    juce::Image close() KV_ONCE (drawn (10, 10, [] (juce::Graphics& g)
    {
        g.setColour (grey);
        g.drawLine (1.0f, 1.0f, 9.0f, 9.0f, 1.5f);
        g.drawLine (9.0f, 1.0f, 1.0f, 9.0f, 1.5f);
    }))

    juce::Image splitterDots() KV_ONCE (drawn (4, 20, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::lightgrey);
        // A step of 6 is a dot of 3 pixels and a gap of 3.
        for (int y = 1; y < 20; y += 6)
            g.fillEllipse (0.5f, (float) y, 3.0f, 3.0f);
    }))
}
