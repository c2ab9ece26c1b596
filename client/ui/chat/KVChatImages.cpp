/*
 * Draws the chat icons in code and keeps them in JUCE's image cache. get() looks a kind up by a
 * key made from its number and calls draw() only when the cache has no valid image for it. Each
 * case of draw() paints on a transparent canvas of fixed pixel size, with coordinates written for
 * that size, so a canvas cannot be resized without changing them. A juce::Image is a handle to
 * shared pixels, so painting on a returned icon would change it for its other users too.
 */
#include "client/ui/chat/KVChatImages.h"

namespace
{
    const juce::Colour ink (0xff5a5a5a);
    const juce::Colour blue (0xff44b4e3);

    // The last argument clears the pixels to transparent; without it their content would be
    // undefined.
    juce::Image canvas (int w, int h) { return juce::Image (juce::Image::ARGB, w, h, true); }

    // Points right: the left side of the area is the base and the tip is at the middle of the
    // right side.
    void triangle (juce::Graphics& g, juce::Rectangle<float> a)
    {
        juce::Path p;
        p.addTriangle (a.getX(), a.getY(), a.getRight(), a.getCentreY(), a.getX(), a.getBottom());
        g.fillPath (p);
    }

    void cross (juce::Graphics& g, juce::Rectangle<float> a, float thickness)
    {
        g.drawLine ({ a.getTopLeft(), a.getBottomRight() }, thickness);
        g.drawLine ({ a.getTopRight(), a.getBottomLeft() }, thickness);
    }

    juce::Image draw (KVChatImages::Kind kind)
    {
        using K = KVChatImages::Kind;
        switch (kind)
        {
            case K::play: case K::playWhite: case K::playBlack:
            {
                // The margin is a fifth of the size on each side: 4.8 of 24 leaves a 14.4 pixel
                // square, and 3 of 15 leaves 9.
                const int size = kind == K::play ? 24 : 15;
                auto image = canvas (size, size);
                juce::Graphics g (image);
                // Only playWhite is white; playBlack shares the dark grey of the other icons.
                g.setColour (kind == K::playWhite ? juce::Colours::white : ink);
                triangle (g, image.getBounds().toFloat().reduced ((float) size * 0.2f));
                return image;
            }
            case K::file: case K::compose:
            {
                auto image = canvas (24, 24);
                juce::Graphics g (image);
                g.setColour (ink);
                g.drawRoundedRectangle (5.0f, 3.0f, 14.0f, 18.0f, 2.0f, 1.6f);
                // Three text lines at y 8, 12 and 16, inside the page outline.
                for (int i = 0; i < 3; ++i)
                    g.fillRect (8, 8 + i * 4, 8, 1);
                // The compose icon is the file icon with a slanting pen stroke over it.
                if (kind == K::compose)
                    g.drawLine (12.0f, 20.0f, 22.0f, 6.0f, 2.0f);
                return image;
            }
            case K::tarvo:
            {
                auto image = canvas (24, 24);
                juce::Graphics g (image);
                g.setColour (juce::Colour (0xffd0342c));
                g.fillRoundedRectangle (2.0f, 2.0f, 20.0f, 20.0f, 4.0f);
                g.setColour (juce::Colours::white);
                triangle (g, { 8.0f, 7.0f, 9.0f, 10.0f });
                return image;
            }
            case K::send:
            {
                auto image = canvas (26, 26);
                juce::Graphics g (image);
                g.setColour (blue);
                juce::Path p;
                p.addTriangle (3.0f, 4.0f, 23.0f, 13.0f, 3.0f, 22.0f);
                g.fillPath (p);
                return image;
            }
            case K::smile:
            {
                auto image = canvas (25, 25);
                juce::Graphics g (image);
                g.setColour (ink);
                g.drawEllipse (3.0f, 3.0f, 19.0f, 19.0f, 1.5f);
                g.fillEllipse (8.0f, 9.0f, 2.5f, 2.5f);
                g.fillEllipse (14.5f, 9.0f, 2.5f, 2.5f);
                juce::Path mouth;
                // JUCE measures arc angles clockwise from the top, in radians. From 2.0 to 4.3 the
                // arc passes the bottom at about 3.14, so the mouth curves upward at its ends.
                mouth.addCentredArc (12.5f, 13.0f, 5.0f, 4.0f, 0.0f, 2.0f, 4.3f, true);
                g.strokePath (mouth, juce::PathStrokeType (1.4f));
                return image;
            }
            case K::clip:
            {
                auto image = canvas (25, 25);
                juce::Graphics g (image);
                g.setColour (ink);
                g.drawRoundedRectangle (8.0f, 3.0f, 9.0f, 19.0f, 4.5f, 1.6f);
                g.drawLine (12.5f, 8.0f, 12.5f, 17.0f, 1.6f);
                return image;
            }
            case K::closeAttachment: case K::closeButton: case K::decline: case K::hide:
            {
                // The large pair is 34 by 22, the same as the accept icon, so these buttons match
                // in size; the small pair is 13 by 13.
                const bool large = kind == K::decline || kind == K::hide;
                const int w = large ? 34 : 13, h = large ? 22 : 13;
                auto image = canvas (w, h);
                juce::Graphics g (image);
                if (large)
                {
                    g.setColour (kind == K::decline ? juce::Colour (0xffd9534f) : juce::Colour (0xffa0a0a0));
                    g.fillRoundedRectangle (image.getBounds().toFloat(), 3.0f);
                    g.setColour (juce::Colours::white);
                    // Both signs are centred on (17, 11), the middle of the canvas: the cross
                    // spans 12 to 22 across and 6 to 16 down, the bar 11 to 23 and 10 to 12.
                    if (kind == K::decline)
                        cross (g, { 12.0f, 6.0f, 10.0f, 10.0f }, 2.0f);
                    else
                        g.fillRect (11, 10, 12, 2);
                    return image;
                }
                g.setColour (kind == K::closeAttachment ? juce::Colour (0xffa8a8a8) : ink);
                // A margin of 3 leaves a 7 pixel square for the cross, which keeps the ends of its
                // strokes inside the canvas.
                cross (g, image.getBounds().toFloat().reduced (3.0f), 1.5f);
                return image;
            }
            case K::plus:
            {
                auto image = canvas (25, 25);
                juce::Graphics g (image);
                g.setColour (blue);
                // Both bars are 17 long and 3 thick and are centred on 12.5, half of the odd
                // canvas size, so the plus is symmetric on whole pixels.
                g.fillRect (11, 4, 3, 17);
                g.fillRect (4, 11, 17, 3);
                return image;
            }
            case K::download:
            {
                auto image = canvas (15, 15);
                juce::Graphics g (image);
                g.setColour (ink);
                // The shaft ends at y 9 and the head starts at 8; the overlap leaves no gap
                // between them. The line at y 14 is the tray below the tip.
                g.fillRect (6, 1, 3, 8);
                juce::Path head;
                head.addTriangle (2.0f, 8.0f, 13.0f, 8.0f, 7.5f, 13.0f);
                g.fillPath (head);
                g.fillRect (1, 14, 13, 1);
                return image;
            }
            case K::option:
            {
                auto image = canvas (17, 17);
                juce::Graphics g (image);
                g.setColour (ink);
                for (int i = 0; i < 3; ++i)
                    g.fillRect (2, 3 + i * 5, 13, 2);
                return image;
            }
            case K::accept:
            {
                auto image = canvas (34, 22);
                juce::Graphics g (image);
                g.setColour (juce::Colour (0xff5cb85c));
                g.fillRoundedRectangle (image.getBounds().toFloat(), 3.0f);
                g.setColour (juce::Colours::white);
                juce::Path tick;
                tick.startNewSubPath (11.0f, 11.0f);
                tick.lineTo (15.0f, 15.0f);
                tick.lineTo (23.0f, 7.0f);
                g.strokePath (tick, juce::PathStrokeType (2.2f));
                return image;
            }
            case K::emptyInvites:
            {
                auto image = canvas (96, 72);
                juce::Graphics g (image);
                g.setColour (juce::Colour (0xffc8c8c8));
                g.drawRoundedRectangle (4.0f, 4.0f, 88.0f, 64.0f, 6.0f, 3.0f);
                // The V from both upper corners to the middle makes the outline an envelope.
                juce::Path flap;
                flap.startNewSubPath (6.0f, 8.0f);
                flap.lineTo (48.0f, 40.0f);
                flap.lineTo (90.0f, 8.0f);
                g.strokePath (flap, juce::PathStrokeType (3.0f));
                return image;
            }
        }
        // Reached only by a kind without a case above. The null image is not valid, so get() would
        // try to draw it again at each call.
        return {};
    }
}

namespace KVChatImages
{
    juce::Image get (Kind kind)
    {
        // The cache is shared by the whole process, so the base keeps these keys apart from
        // others. Its low 16 bits are zero and leave room for the kind: kind 3 gives the base plus
        // 3. Two kinds with the same number would share one icon.
        const auto hash = (juce::int64) 0x6b7663680000LL + (juce::int64) kind;
        auto image = juce::ImageCache::getFromHashCode (hash);
        // Also true again later, since the cache may drop an image that nobody else holds; the
        // icon is then simply redrawn.
        if (! image.isValid())
        {
            image = draw (kind);
            juce::ImageCache::addImageToCache (image, hash);
        }
        return image;
    }
}
