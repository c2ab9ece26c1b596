/*
 * Draws the preset browser's pictures with vector calls instead of loading them from image data.
 * Each function hands a size and a drawing lambda to drawn(), which supplies a blank canvas and
 * returns the finished image. Nothing is cached, so a caller that paints often should keep the
 * image it gets, as LoadingAnimating does. Shapes given as fractions of w and h follow a change of
 * size, while those given in plain pixels do not.
 */
#include "plugin/presets/ui/widgets/PresetBrowserImages.h"

namespace
{
    const juce::Colour ink (0xff9a9a9a);
    const juce::Colour iconInk (193, 199, 203);

    // Makes a new image on each call. The canvas is cleared to transparent first, so whatever the
    // lambda leaves undrawn lets the background through. The lambda gets the size as floats, ready
    // for fractional coordinates.
    template <typename Draw>
    juce::Image drawn (int w, int h, Draw&& draw)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        draw (g, (float) w, (float) h);
        return image;
    }
}

juce::Image PresetBrowserImages::play()
{
    return drawn (30, 30, [] (juce::Graphics& g, float w, float h)
    {
        juce::Path p;
        p.addTriangle (w * 0.3f, h * 0.2f, w * 0.3f, h * 0.8f, w * 0.82f, h * 0.5f);
        g.setColour (ink);
        g.fillPath (p);
    });
}

juce::Image PresetBrowserImages::pause()
{
    return drawn (30, 30, [] (juce::Graphics& g, float w, float h)
    {
        g.setColour (ink);
        // The two bars mirror each other about the middle: at 30 pixels they cover 8.4 to 12.6 and
        // 17.4 to 21.6.
        g.fillRect (w * 0.28f, h * 0.2f, w * 0.14f, h * 0.6f);
        g.fillRect (w * 0.58f, h * 0.2f, w * 0.14f, h * 0.6f);
    });
}

juce::Image PresetBrowserImages::volumeFull()
{
    return drawn (20, 20, [] (juce::Graphics& g, float w, float h)
    {
        juce::Path p;
        p.startNewSubPath (w * 0.1f, h * 0.38f);
        p.lineTo (w * 0.3f, h * 0.38f);
        p.lineTo (w * 0.55f, h * 0.15f);
        p.lineTo (w * 0.55f, h * 0.85f);
        p.lineTo (w * 0.3f, h * 0.62f);
        p.lineTo (w * 0.1f, h * 0.62f);
        p.closeSubPath();
        g.setColour (ink);
        g.fillPath (p);
        juce::Path waves;
        // Angles run clockwise from twelve o'clock in radians, so 0.6 to 2.5 opens the arcs to the
        // right, away from the speaker. The last argument starts a new sub-path, which keeps a
        // line from joining the shapes.
        waves.addCentredArc (w * 0.55f, h * 0.5f, w * 0.15f, h * 0.2f, 0.0f, 0.6f, 2.5f, true);
        waves.addCentredArc (w * 0.55f, h * 0.5f, w * 0.3f, h * 0.35f, 0.0f, 0.6f, 2.5f, true);
        g.strokePath (waves, juce::PathStrokeType (1.5f));
    });
}

juce::Image PresetBrowserImages::closeButton()
{
    return drawn (14, 14, [] (juce::Graphics& g, float w, float h)
    {
        g.setColour (juce::Colours::white);
        // The two-pixel inset leaves room for the thickness of the line at its ends.
        g.drawLine (2.0f, 2.0f, w - 2.0f, h - 2.0f, 1.6f);
        g.drawLine (w - 2.0f, 2.0f, 2.0f, h - 2.0f, 1.6f);
    });
}

juce::Image PresetBrowserImages::sliderThumb()
{
    return drawn (10, 10, [] (juce::Graphics& g, float w, float h)
    {
        g.setColour (juce::Colour (0xff3fa3ce));
        // Half a pixel of margin on each side keeps the smoothed edge inside the image.
        g.fillEllipse (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    });
}

juce::Image PresetBrowserImages::activityIndicator()
{
    return drawn (16, 16, [] (juce::Graphics& g, float w, float h)
    {
        for (int i = 0; i < 8; ++i)
        {
            // Eight spokes, 45 degrees apart, start at the top and go clockwise. Their opacity
            // climbs from 0.25 to 0.88 (0.25 + 0.09 * 7); without that difference, the turning
            // would be hard to see.
            const auto angle = juce::MathConstants<float>::twoPi * (float) i / 8.0f;
            const juce::Point<float> centre (w * 0.5f, h * 0.5f);
            const auto a = centre.getPointOnCircumference (w * 0.2f, angle);
            const auto b = centre.getPointOnCircumference (w * 0.45f, angle);
            g.setColour (juce::Colours::white.withAlpha (0.25f + 0.09f * (float) i));
            g.drawLine ({ a, b }, 1.6f);
        }
    });
}

juce::Image PresetBrowserImages::searchGlass()
{
    return drawn (12, 12, [] (juce::Graphics& g, float, float)
    {
        g.setColour (juce::Colour (120, 120, 120));
        // Fixed pixels, so a new image size needs new numbers here. The ring's centre is (4.5,
        // 4.5) and the handle starts at its lower right edge.
        g.drawEllipse (1.0f, 1.0f, 7.0f, 7.0f, 1.5f);
        g.drawLine (7.5f, 7.5f, 11.0f, 11.0f, 1.8f);
    });
}

juce::Image PresetBrowserImages::moreIcon()
{
    return drawn (24, 12, [] (juce::Graphics& g, float w, float h)
    {
        g.setColour (iconInk);
        // The dots' centres lie at 0.2, 0.5 and 0.8 of the width, or 4.8, 12 and 19.2 pixels;
        // subtracting 2 turns a centre into the corner of a 4-pixel dot.
        for (int i = 0; i < 3; ++i)
            g.fillEllipse (w * (0.2f + 0.3f * (float) i) - 2.0f, h * 0.5f - 2.0f, 4.0f, 4.0f);
    });
}

juce::Image PresetBrowserImages::tagIcon()
{
    return drawn (15, 15, [] (juce::Graphics& g, float w, float h)
    {
        juce::Path tag;
        tag.startNewSubPath (w * 0.1f, h * 0.1f);
        tag.lineTo (w * 0.55f, h * 0.1f);
        tag.lineTo (w * 0.92f, h * 0.5f);
        tag.lineTo (w * 0.5f, h * 0.92f);
        tag.lineTo (w * 0.1f, h * 0.55f);
        tag.closeSubPath();
        tag.addEllipse (w * 0.25f, h * 0.25f, w * 0.15f, h * 0.15f);
        // Even-odd filling makes the ellipse a hole in the tag, whichever way the two outlines
        // run.
        tag.setUsingNonZeroWinding (false);
        g.setColour (iconInk);
        g.fillPath (tag);
    });
}

juce::Image PresetBrowserImages::forkIcon()
{
    return drawn (15, 15, [] (juce::Graphics& g, float w, float h)
    {
        juce::Path fork;
        // Handle, curved outer prongs and middle prong are separate sub-paths that meet at (0.5,
        // 0.55) of the size.
        fork.startNewSubPath (w * 0.5f, h * 0.95f);
        fork.lineTo (w * 0.5f, h * 0.55f);
        fork.startNewSubPath (w * 0.2f, h * 0.1f);
        fork.lineTo (w * 0.2f, h * 0.4f);
        fork.quadraticTo (w * 0.2f, h * 0.55f, w * 0.5f, h * 0.55f);
        fork.quadraticTo (w * 0.8f, h * 0.55f, w * 0.8f, h * 0.4f);
        fork.lineTo (w * 0.8f, h * 0.1f);
        fork.startNewSubPath (w * 0.5f, h * 0.1f);
        fork.lineTo (w * 0.5f, h * 0.55f);
        g.setColour (iconInk);
        g.strokePath (fork, juce::PathStrokeType (1.6f));
    });
}

juce::Image PresetBrowserImages::logo()
{
    return drawn (31, 31, [] (juce::Graphics& g, float w, float h)
    {
        g.setColour (juce::Colour (68, 180, 227));
        g.fillEllipse (2.0f, 2.0f, w - 4.0f, h - 4.0f);
        juce::Path mark;
        mark.addTriangle (w * 0.28f, h * 0.3f, w * 0.72f, h * 0.3f, w * 0.5f, h * 0.74f);
        g.setColour (juce::Colours::white);
        g.fillPath (mark);
    });
}

juce::Image PresetBrowserImages::emptyScreenIcon()
{
    return drawn (48, 48, [] (juce::Graphics& g, float w, float h)
    {
        g.setColour (juce::Colour (120, 120, 120));
        g.drawRoundedRectangle (w * 0.12f, h * 0.2f, w * 0.76f, h * 0.6f, 4.0f, 2.0f);
        for (int i = 0; i < 3; ++i)
            g.fillRect (w * 0.24f, h * (0.32f + 0.14f * (float) i), w * 0.52f, 2.0f);
    });
}
