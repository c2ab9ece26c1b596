#include "client/app/KVStatusIcon.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** The "K" of the product's mark (korvanthell-zor.svg), in its 128 x 128 box. */
    const char* const letterPath = "M38 28h14v30l28-30h18L68 60l32 40H82L58 69l-6 6v25H38z";
    constexpr float markBox = 128.0f;

    /** The letter placed in the area as the mark places it in its box. */
    juce::Path letterIn (juce::Rectangle<float> area)
    {
        auto letter = juce::Drawable::parseSVGPath (letterPath);
        letter.applyTransform (juce::AffineTransform::scale (area.getWidth() / markBox, area.getHeight() / markBox)
                                   .translated (area.getX(), area.getY()));
        return letter;
    }
}

juce::String KVStatusIcon::symbolicName()   { return "korvanthell-zor-symbolic"; }

// The mark's blue, darkened until the white letter reads on it as text does, and the disc on
// a light panel.
juce::Colour KVStatusIcon::groundColour()   { return juce::Colour (0xff1b6f96); }
juce::Colour KVStatusIcon::markColour()     { return juce::Colours::white; }

juce::String KVStatusIcon::themePath()
{
    const auto programFolder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
    const auto relative = "hicolor/scalable/apps/" + symbolicName() + ".svg";

    for (const auto& icons : { programFolder.getSiblingFile ("share").getChildFile ("icons"),
                               programFolder.getChildFile ("share").getChildFile ("icons") })
        if (icons.getChildFile (relative).existsAsFile())
            return icons.getFullPathName();
    return {};
}

juce::Image KVStatusIcon::picture (int side)
{
    juce::Image image (juce::Image::ARGB, side, side, true);
    juce::Graphics g (image);
    const auto area = image.getBounds().toFloat();
    const float ring = juce::jmax (1.0f, (float) side / 16.0f);

    g.setColour (markColour());
    g.fillEllipse (area);
    g.setColour (groundColour());
    g.fillEllipse (area.reduced (ring));
    g.setColour (markColour());
    g.fillPath (letterIn (area.reduced (ring)));
    return image;
}

void KVStatusIcon::paintOpaque (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto area = bounds.toFloat();
    const float ring = juce::jmax (1.0f, area.getWidth() / 16.0f);

    g.setColour (markColour());
    g.fillRect (area);
    g.setColour (groundColour());
    g.fillRect (area.reduced (ring));
    g.setColour (markColour());
    g.fillPath (letterIn (area.reduced (ring)));
}
