/*
 * Draws the header bar's icons as vector shapes and caches the rendered images. get() looks up the
 * kind and pixel size in a process-wide map under a mutex; on a miss it makes a transparent image,
 * scales the drawing space so that the design square fills it, and has drawKind() paint the shape.
 * The drawing helpers work in design units and never see the pixel size. Copies of a juce::Image
 * share their pixels, so callers get a handle to the cached picture and must not draw into it.
 */
#include "client/ui/library/header/KVHeaderBarImages.h"

#include <map>
#include <mutex>
#include <tuple>

namespace
{
    const juce::Colour darkGrey (102, 102, 102);
    const juce::Colour orange (255, 144, 66);
    const juce::Colour blue (68, 180, 227);

    // Every picture is drawn into a 24 x 24 design square, scaled to the asked size.
    constexpr float unit = 24.0f;

    juce::Path polyline (std::initializer_list<juce::Point<float>> points, bool closed)
    {
        juce::Path path;
        bool first = true;
        for (auto point : points)
        {
            if (first)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
            first = false;
        }
        if (closed)
            path.closeSubPath();
        return path;
    }

    void drawTag (juce::Graphics& g, bool filled)
    {
        auto tag = polyline ({ { 3.0f, 3.0f }, { 12.0f, 3.0f }, { 21.0f, 12.0f }, { 12.0f, 21.0f }, { 3.0f, 12.0f } }, true);

        juce::Path hole;
        hole.addEllipse (6.5f, 6.5f, 3.5f, 3.5f);

        if (filled)
        {
            tag.addPath (hole);
            // Even-odd filling leaves the hole empty where it lies inside the tag. With non-zero
            // winding that would depend on the directions of the two outlines.
            tag.setUsingNonZeroWinding (false);
            g.setColour (darkGrey);
            g.fillPath (tag);
        }
        else
        {
            g.setColour (darkGrey);
            g.strokePath (tag, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved));
            g.fillPath (hole);
        }
    }

    void drawMagnifier (juce::Graphics& g, float thickness)
    {
        g.setColour (darkGrey);
        g.drawEllipse (3.0f, 3.0f, 13.0f, 13.0f, thickness);
        // The ring spans 3 to 16, so its centre is 9.5 and its radius 6.5. On the diagonal the rim
        // lies near 9.5 + 4.6 = 14.1, and the handle starts just beyond it, where the two strokes
        // still overlap.
        g.drawLine (14.5f, 14.5f, 21.0f, 21.0f, thickness + 1.0f);
    }

    void drawArrow (juce::Graphics& g, juce::Line<float> line, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillPath ([line]
        {
            juce::Path p;
            p.addArrow (line, 2.5f, 8.0f, 7.0f);
            return p;
        }());
    }

    void drawKind (juce::Graphics& g, KVHeaderBarImages::Kind kind)
    {
        using Kind = KVHeaderBarImages::Kind;

        switch (kind)
        {
            case Kind::create:
                g.setColour (darkGrey);
                g.fillRect (10.5f, 3.0f, 3.0f, 18.0f);
                g.fillRect (3.0f, 10.5f, 18.0f, 3.0f);
                break;

            case Kind::tag:       drawTag (g, false); break;
            case Kind::tagShape:  drawTag (g, true); break;

            case Kind::heart:
            {
                juce::Path heart;
                heart.startNewSubPath (12.0f, 21.0f);
                // The right half mirrors the left about x = 12: each pair of x values adds up to
                // 24, such as 2 and 22 or 4 and 20. Change both sides together.
                heart.cubicTo (2.0f, 14.0f, 1.0f, 8.0f, 4.0f, 5.0f);
                heart.cubicTo (7.0f, 2.0f, 11.0f, 4.0f, 12.0f, 7.0f);
                heart.cubicTo (13.0f, 4.0f, 17.0f, 2.0f, 20.0f, 5.0f);
                heart.cubicTo (23.0f, 8.0f, 22.0f, 14.0f, 12.0f, 21.0f);
                heart.closeSubPath();
                g.setColour (darkGrey);
                g.fillPath (heart);
                break;
            }

            case Kind::download:
                drawArrow (g, { 12.0f, 2.0f, 12.0f, 16.0f }, darkGrey);
                // drawArrow() has left dark grey as the current colour, and the tray relies on it.
                // The arrow's tip ends at 16, which leaves 3 units above the tray.
                g.fillRect (3.0f, 19.0f, 18.0f, 3.0f);
                break;

            case Kind::options:
                g.setColour (darkGrey);
                // The dots start at 2, 9.5 and 17 and are 5 wide, so the last ends at 22 and both
                // margins are 2.
                for (int i = 0; i < 3; ++i)
                    g.fillEllipse (2.0f + (float) i * 7.5f, 9.5f, 5.0f, 5.0f);
                break;

            case Kind::search:      drawMagnifier (g, 2.0f); break;
            case Kind::searchIcon:  drawMagnifier (g, 3.0f); break;

            case Kind::syncBlue:
            {
                g.setColour (blue);
                juce::Path upper, lower;
                // Angles are radians clockwise from the top. Each arc sweeps 3.1, a little under
                // half a turn, so a narrow gap stays between the two.
                upper.addCentredArc (12.0f, 12.0f, 8.0f, 8.0f, 0.0f, -1.9f, 1.2f, true);
                lower.addCentredArc (12.0f, 12.0f, 8.0f, 8.0f, 0.0f, 1.25f, 4.35f, true);
                g.strokePath (upper, juce::PathStrokeType (2.5f));
                g.strokePath (lower, juce::PathStrokeType (2.5f));
                // The two heads mirror each other through the centre (12, 12): 19.6 pairs with
                // 4.4, and 17 with 7.
                drawArrow (g, { 19.0f, 13.0f, 19.6f, 17.0f }, blue);
                drawArrow (g, { 5.0f, 11.0f, 4.4f, 7.0f }, blue);
                break;
            }

            case Kind::orangeX:
                g.setColour (orange);
                g.drawEllipse (2.0f, 2.0f, 20.0f, 20.0f, 2.0f);
                g.drawLine (8.0f, 8.0f, 16.0f, 16.0f, 2.5f);
                g.drawLine (16.0f, 8.0f, 8.0f, 16.0f, 2.5f);
                break;

            case Kind::arrowRight:
                g.setColour (juce::Colour (185, 185, 185));
                g.strokePath (polyline ({ { 6.0f, 1.0f }, { 18.0f, 12.0f }, { 6.0f, 23.0f } }, false), juce::PathStrokeType (4.0f));
                break;

            case Kind::orangeSelect:
                g.setColour (orange);
                g.strokePath (polyline ({ { 3.0f, 12.0f }, { 9.5f, 18.5f }, { 21.0f, 5.0f } }, false),
                              juce::PathStrokeType (3.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                break;

            case Kind::back:
                drawArrow (g, { 21.0f, 12.0f, 3.0f, 12.0f }, juce::Colours::white.darker (0.4f));
                break;

            case Kind::shareBoxCc:
                g.setColour (juce::Colour (197, 197, 197));
                g.drawEllipse (1.5f, 1.5f, 21.0f, 21.0f, 2.0f);
                g.setFont (juce::Font (11.0f, juce::Font::bold));
                g.drawText ("cc", juce::Rectangle<float> (0.0f, 0.0f, unit, unit), juce::Justification::centred);
                break;
        }
    }
}

juce::Image KVHeaderBarImages::get (Kind kind, int width, int height)
{
    static std::mutex lock;
    static std::map<std::tuple<int, int, int>, juce::Image> made;

    // Held while drawing too, so two threads asking for the same new picture cannot both draw it.
    const std::lock_guard<std::mutex> guard (lock);
    // A new key gets a null image, and the reference lets the code below fill the map's own entry.
    // With a width or height of zero or less the entry stays null and is returned as such.
    auto& image = made[std::make_tuple ((int) kind, width, height)];

    if (image.isNull() && width > 0 && height > 0)
    {
        image = juce::Image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // At 12 x 12 both factors are 0.5, so a 2 unit line becomes 1 pixel. At 20 x 22 they are
        // about 0.83 and 0.92, which stretches the picture slightly.
        g.addTransform (juce::AffineTransform::scale ((float) width / unit, (float) height / unit));
        drawKind (g, kind);
    }

    return image;
}
