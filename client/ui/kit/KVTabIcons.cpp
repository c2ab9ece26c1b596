/*
 * Describes six line icons as vector paths on a 26 x 26 square and renders them with one common
 * stroke. Each public function keeps its picture in a local static, so the path is built and
 * stroked at the first call and later calls return the stored image. A juce::Image shares its
 * pixels between copies, so callers must not draw into what they get.
 */
#include "client/ui/kit/KVTabIcons.h"

namespace
{
    constexpr int size = 26;
    constexpr float pi = juce::MathConstants<float>::pi;

    /** The outline drawn in light, round-ended strokes on a transparent square. */
    juce::Image stroked (const juce::Path& outline)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xffd8d8d8));
        g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        return image;
    }

    // Takes the path by value and returns it with one more separate stroke, so calls can be
    // nested.
    juce::Path line (juce::Path path, float x1, float y1, float x2, float y2)
    {
        path.startNewSubPath (x1, y1);
        path.lineTo (x2, y2);
        return path;
    }

    juce::Path folderWithPlus()
    {
        juce::Path p;
        p.startNewSubPath (3.0f, 7.0f);
        p.lineTo (10.0f, 7.0f);
        p.lineTo (12.0f, 9.0f);
        p.lineTo (23.0f, 9.0f);
        p.lineTo (23.0f, 21.0f);
        p.lineTo (3.0f, 21.0f);
        p.closeSubPath();
        return line (line (p, 13.0f, 11.5f, 13.0f, 18.5f), 9.5f, 15.0f, 16.5f, 15.0f);
    }

    juce::Path cloud()
    {
        juce::Path p;
        // Angles run clockwise from the top. This arc climbs the left side from (9, 20) to (9,
        // 10); the next one, which continues the same sub-path, goes from (9, 12) over (15, 6) to
        // (21, 12).
        p.addCentredArc (9.0f, 15.0f, 5.0f, 5.0f, 0.0f, pi, 2.0f * pi, true);
        p.addCentredArc (15.0f, 12.0f, 6.0f, 6.0f, 0.0f, -0.5f * pi, 0.5f * pi, false);
        return line (p, 4.0f, 20.0f, 22.0f, 20.0f);
    }

    juce::Path magnifier()
    {
        juce::Path p;
        p.addEllipse (4.0f, 4.0f, 13.0f, 13.0f);
        // The handle starts just outside the ring, whose edge lies near 15.1 on the diagonal, so
        // the 2-pixel strokes overlap.
        return line (p, 15.5f, 15.5f, 22.0f, 22.0f);
    }

    juce::Path waveform()
    {
        juce::Path p;
        const float heights[] = { 4.0f, 10.0f, 16.0f, 8.0f, 12.0f, 6.0f };
        for (int i = 0; i < 6; ++i)
        {
            // The bars stand at x 4 to 22 and are centred on y 13, the middle of the square; the
            // tallest, 16, runs from 5 to 21.
            const float x = 4.0f + (float) i * 3.6f;
            p = line (p, x, 13.0f - heights[i] * 0.5f, x, 13.0f + heights[i] * 0.5f);
        }
        return p;
    }

    juce::Path envelope()
    {
        juce::Path p;
        p.addRectangle (3.0f, 6.0f, 20.0f, 14.0f);
        p.startNewSubPath (3.0f, 6.0f);
        p.lineTo (13.0f, 14.0f);
        p.lineTo (23.0f, 6.0f);
        return p;
    }

    juce::Path bell()
    {
        juce::Path p;
        p.startNewSubPath (6.0f, 19.0f);
        p.lineTo (6.0f, 12.0f);
        // The control points at y 4 only pull the curve: the dome's top lies at y 6.
        p.cubicTo (6.0f, 4.0f, 20.0f, 4.0f, 20.0f, 12.0f);
        p.lineTo (20.0f, 19.0f);
        p.closeSubPath();
        p.addEllipse (11.0f, 19.5f, 4.0f, 4.0f);
        return p;
    }
}

namespace KVTabIcons
{
    juce::Image newProject()    { static const auto image = stroked (folderWithPlus()); return image; }
    juce::Image loadProject()   { static const auto image = stroked (cloud());          return image; }
    juce::Image browse()        { static const auto image = stroked (magnifier());      return image; }
    juce::Image soundLibrary()  { static const auto image = stroked (waveform());       return image; }
    juce::Image invites()       { static const auto image = stroked (envelope());       return image; }
    juce::Image notifications() { static const auto image = stroked (bell());           return image; }
}
