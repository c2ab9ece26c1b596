/*
 * Builds raised shapes from an outline path in three layers, gradient, highlight and rim, and
 * works out where a button's caption fits between its rounded ends.
 */
#include "client/ui/kit/skins/KVSkinDrawing.h"

namespace KVSkinDrawing
{
    juce::Path raisedOutline (int width, int height, float radius)
    {
        juce::Path path;
        path.addRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, radius);
        return path;
    }

    // The alpha falls with the square of the brightness: an opaque base of brightness 0.5 gets 0.4
    // * 0.25 = 0.1. `h` is a divisor and must not be zero.
    void strokeHighlight (juce::Graphics& g, const juce::Path& outline, juce::Colour base, float h)
    {
        const auto brightness = base.getBrightness();
        g.setColour (juce::Colours::white.withAlpha (0.4f * base.getFloatAlpha() * brightness * brightness));
        // Moves the outline down and squeezes it so that it ends inside the rim: with h = 20,
        // edges at 0.5 and 20.5 land at 1.38 and 19.78.
        g.strokePath (outline, juce::PathStrokeType (1.0f),
                      juce::AffineTransform::translation (0.0f, 1.0f).scaled (1.0f, (h - 1.6f) / h));
    }

    void drawRaisedShape (juce::Graphics& g, const juce::Path& outline, juce::Colour base, int width, int height)
    {
        const float w = (float) width - 1.0f, h = (float) height - 1.0f;
        if (w <= 0.0f || h <= 0.0f)
            return;

        g.setGradientFill (juce::ColourGradient::vertical (base.brighter (0.1f), 0.0f, base.darker (0.1f), h));
        g.fillPath (outline);
        strokeHighlight (g, outline, base, h);
        g.setColour (base.darker (0.4f));
        // The rim goes last because it has to cover the highlight's sides, which share its x
        // positions.
        g.strokePath (outline, juce::PathStrokeType (1.0f));
    }

    int captionYIndent (int height)
    {
        return juce::jmin (4, juce::roundToInt ((float) height * 0.3f));
    }

    juce::Rectangle<int> captionArea (const juce::Button& button, int fontHeight, int iconWidth)
    {
        const int w = button.getWidth(), h = button.getHeight();
        const int yIndent = captionYIndent (h);
        const int cornerSize = juce::jmin (w, h) / 2;
        // A side joined to another button needs less room. For 100 x 24 and font height 14, a free
        // side gets 2 + 12 / 2 = 8 and a joined one 2 + 12 / 4 = 5. The icon's width is added
        // outside the font-height limit.
        const int leftIndent = iconWidth + juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
        const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
        return { leftIndent, yIndent, w - leftIndent - rightIndent, h - 2 * yIndent };
    }
}
