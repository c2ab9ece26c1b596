/*
 * Draws the library's pictures with vector calls and hands them out from a cache. get() looks a
 * kind up in a map under a mutex and calls draw() only while the entry is still an invalid image,
 * so the drawing happens on first use. draw() picks the canvas size first and places many of its
 * shapes relative to it. scaledToHeight() builds a new image per call and leaves the cached one as
 * it was.
 */
#include "client/ui/library/rows/SoundLibraryImages.h"

#include <map>
#include <mutex>

namespace
{
    const juce::Colour blue (59, 155, 200);
    const juce::Colour grey (120, 120, 120);
    const juce::Colour orange (255, 144, 66);

    juce::Image draw (SoundLibraryImages::Kind kind)
    {
        using K = SoundLibraryImages::Kind;
        // These sizes have to match the list beside Kind in the header. A kind without its own
        // case gets 32 x 32, as the four sheet-shaped pictures do.
        auto sizeOf = [] (K k) -> juce::Point<int>
        {
            switch (k)
            {
                case K::folderOpen:   return { 33, 25 };
                case K::folderClosed: return { 30, 25 };
                case K::play:
                case K::pause:        return { 42, 42 };
                case K::favourite:    return { 13, 11 };
                case K::sharedMark:   return { 12, 12 };
                case K::cloud:        return { 14, 9 };
                case K::sync:         return { 14, 12 };
                case K::metronome:    return { 13, 13 };
                case K::emptyLibrary: return { 64, 64 };
                default:              return { 32, 32 };
            }
        };

        const auto size = sizeOf (kind);
        juce::Image image (juce::Image::ARGB, size.x, size.y, true);
        juce::Graphics g (image);
        const auto w = (float) size.x, h = (float) size.y;

        switch (kind)
        {
            case K::folderClosed:
            case K::folderOpen:
            {
                g.setColour (juce::Colour (250, 190, 80));
                g.fillRoundedRectangle (0.0f, 2.0f, w * 0.45f, 6.0f, 2.0f);
                // The open folder's body stops 4 pixels short: at a width of 33 it ends at 29,
                // while the flap drawn over it reaches 33.
                g.fillRoundedRectangle (0.0f, 5.0f, w - (kind == K::folderOpen ? 4.0f : 0.0f), h - 6.0f, 2.0f);
                if (kind == K::folderOpen)
                {
                    juce::Path flap;
                    flap.addQuadrilateral (5.0f, 11.0f, w, 11.0f, w - 5.0f, h - 1.0f, 0.0f, h - 1.0f);
                    g.setColour (juce::Colour (255, 214, 120));
                    g.fillPath (flap);
                }
                break;
            }
            case K::play:
            {
                g.setColour (orange);
                g.drawEllipse (1.0f, 1.0f, w - 2.0f, h - 2.0f, 2.0f);
                juce::Path p;
                p.addTriangle (w * 0.4f, h * 0.28f, w * 0.4f, h * 0.72f, w * 0.74f, h * 0.5f);
                g.fillPath (p);
                break;
            }
            case K::pause:
                g.setColour (orange);
                g.drawEllipse (1.0f, 1.0f, w - 2.0f, h - 2.0f, 2.0f);
                g.fillRect (w * 0.36f, h * 0.3f, w * 0.1f, h * 0.4f);
                g.fillRect (w * 0.54f, h * 0.3f, w * 0.1f, h * 0.4f);
                break;
            case K::favourite:
            {
                juce::Path heart;
                // The outline starts at the bottom tip, goes up the left side to the notch at a
                // quarter of the height and returns down the right side. The negative values are
                // control points that pull the curve, not points on it.
                heart.startNewSubPath (w * 0.5f, h);
                heart.cubicTo (-w * 0.3f, h * 0.4f, w * 0.2f, -h * 0.3f, w * 0.5f, h * 0.25f);
                heart.cubicTo (w * 0.8f, -h * 0.3f, w * 1.3f, h * 0.4f, w * 0.5f, h);
                g.setColour (juce::Colour (230, 70, 70));
                g.fillPath (heart);
                break;
            }
            case K::sharedMark:
            {
                juce::Path arrow;
                arrow.addArrow ({ 1.0f, h - 2.0f, w - 1.0f, 2.0f }, 2.0f, 6.0f, 5.0f);
                g.setColour (blue);
                g.fillPath (arrow);
                break;
            }
            case K::cloud:
                g.setColour (blue);
                g.fillEllipse (0.0f, 3.0f, 7.0f, 6.0f);
                g.fillEllipse (3.0f, 0.0f, 7.0f, 8.0f);
                g.fillEllipse (7.0f, 2.0f, 7.0f, 7.0f);
                break;
            case K::sync:
            {
                juce::Path p;
                // Angles are radians clockwise from the top, so running from 0.3 to 5.5 leaves a
                // gap of about 1.08 radians near the top.
                p.addCentredArc (w * 0.5f, h * 0.5f, 5.0f, 5.0f, 0.0f, 0.3f, 5.5f, true);
                g.setColour (blue);
                g.strokePath (p, juce::PathStrokeType (1.6f));
                break;
            }
            case K::metronome:
            {
                juce::Path p;
                p.addTriangle (w * 0.5f, 0.0f, w, h, 0.0f, h);
                g.setColour (grey);
                g.fillPath (p);
                g.setColour (juce::Colours::white);
                g.drawLine (w * 0.5f, h * 0.85f, w * 0.8f, h * 0.2f, 1.2f);
                break;
            }
            case K::emptyLibrary:
                g.setColour (juce::Colour (200, 200, 200));
                g.drawRoundedRectangle (4.0f, 12.0f, w - 8.0f, h - 20.0f, 4.0f, 3.0f);
                g.drawLine (w * 0.5f, 2.0f, w * 0.5f, h * 0.55f, 3.0f);
                g.drawLine (w * 0.35f, h * 0.4f, w * 0.5f, h * 0.55f, 3.0f);
                g.drawLine (w * 0.65f, h * 0.4f, w * 0.5f, h * 0.55f, 3.0f);
                break;
            case K::wave:
            case K::midi:
            case K::archive:
            case K::melody:
            default:
            {
                g.setColour (juce::Colour (235, 238, 240));
                g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 4.0f, 4.0f);
                g.setColour (grey);
                if (kind == K::wave)
                {
                    juce::Path p;
                    p.startNewSubPath (4.0f, h * 0.5f);
                    // A fast sine is shaped by a slow one: the slow factor is about 1 near x = 13
                    // and close to 0 at x = 27, so the trace swells and then dies out. It stays
                    // within 0.3 * 32 = 9.6 pixels of the middle.
                    for (int x = 4; x < size.x - 4; ++x)
                        p.lineTo ((float) x, h * 0.5f + std::sin ((float) x * 0.9f) * h * 0.3f * std::sin ((float) x * 0.12f));
                    g.strokePath (p, juce::PathStrokeType (1.5f));
                }
                else if (kind == K::midi)
                {
                    for (int k = 0; k < 5; ++k)
                        g.fillRect (6.0f + (float) k * 4.5f, 8.0f, 3.0f, k % 2 == 0 ? 16.0f : 10.0f);
                }
                else if (kind == K::archive)
                {
                    for (int k = 0; k < 6; ++k)
                        g.fillRect (w * 0.5f - (k % 2 == 0 ? 3.0f : 0.0f), 5.0f + (float) k * 3.5f, 3.0f, 3.0f);
                }
                else
                {
                    g.fillEllipse (8.0f, h - 13.0f, 8.0f, 7.0f);
                    g.fillRect (14.0f, 6.0f, 2.0f, h - 15.0f);
                    g.fillRect (14.0f, 6.0f, 9.0f, 3.0f);
                }
                break;
            }
        }
        return image;
    }
}

juce::Image SoundLibraryImages::get (Kind kind)
{
    static std::mutex lock;
    static std::map<int, juce::Image> images;

    // The lock stays held while drawing, so two threads asking for the same new kind cannot both
    // draw it or change the map at once. The returned Image is a handle to shared pixels: painting
    // into it would change the picture for later callers.
    const std::lock_guard<std::mutex> guard (lock);
    auto& image = images[(int) kind];
    if (! image.isValid())
        image = draw (kind);
    return image;
}

juce::Image SoundLibraryImages::scaledToHeight (const juce::Image& image, int height)
{
    // An invalid picture or a height of zero or less gives an invalid image, which also keeps the
    // division below away from zero.
    if (! image.isValid() || image.getHeight() <= 0 || height <= 0)
        return {};
    // Truncated, not rounded: 33 x 25 at height 15 gives 19.8 and so 19. The cast comes before the
    // division, which would otherwise be done in integers. jmax below keeps a very narrow picture
    // at least one pixel wide.
    const int width = (int) ((double) image.getWidth() / image.getHeight() * height);
    return image.rescaled (juce::jmax (1, width), height, juce::Graphics::mediumResamplingQuality);
}
