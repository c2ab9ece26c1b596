/*
 * Draws the panel's scroll bars, its two-state scope buttons and its image buttons, and sets up a
 * popup-menu skin with one shared instance. The drawing methods work from their arguments, the
 * button they are given and the colours below, so a call does not depend on the one before it.
 */
#include "plugin/presets/browser/PresetListSkins.h"

namespace
{
    const juce::Colour COLOUR_TRACK { 43, 43, 43 };
    const juce::Colour COLOUR_EDGE { 28, 28, 28 };
    const juce::Colour COLOUR_THUMB_TOP { 107, 107, 107 };
    const juce::Colour COLOUR_THUMB_BOTTOM { 88, 88, 88 };
    const juce::Colour COLOUR_SCOPE_OFF { 188, 189, 191 };
    const juce::Colour COLOUR_BUTTON_TEXT { 193, 199, 203 };
}

//==============================================================================
void PresetListScrollBarLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                                    bool isVertical, int thumbStart, int thumbSize, bool, bool)
{
    // A horizontal track reaches half a pixel past both ends, so half of each end line falls
    // outside the given area.
    const auto track = isVertical ? juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height)
                                  : juce::Rectangle<float> ((float) x - 0.5f, (float) y, (float) width + 1.0f, (float) height);
    g.setColour (COLOUR_TRACK);
    g.fillRect (track);
    g.setColour (COLOUR_EDGE);
    g.drawRect (track, 1.0f);

    // The track is already painted here, so a bar without a thumb still shows its groove.
    if (thumbSize <= 0)
        return;

    const float thickness = (float) (isVertical ? width : height);
    // The thumb is drawn 12 shorter than its nominal size: one of size 40 starting at 100 fills
    // 106.5 to 134.5.
    const auto thumb = isVertical ? juce::Rectangle<float> (1.5f, (float) thumbStart + 6.5f, (float) width - 2.0f, (float) thumbSize - 12.0f)
                                  : juce::Rectangle<float> ((float) thumbStart + 6.5f, 1.5f, (float) thumbSize - 12.0f, (float) height - 2.0f);
    // A nominal size of 12 or less leaves nothing to draw after that shortening.
    if (thumb.isEmpty())
        return;

    // The gradient runs across the bar.
    const juce::ColourGradient gradient = isVertical
        ? juce::ColourGradient (COLOUR_THUMB_TOP, thumb.getX(), 0.0f, COLOUR_THUMB_BOTTOM, thumb.getRight(), 0.0f, false)
        : juce::ColourGradient (COLOUR_THUMB_TOP, 0.0f, thumb.getY(), COLOUR_THUMB_BOTTOM, 0.0f, thumb.getBottom(), false);
    // The rounding follows the bar's thickness, not the thumb's length: a bar 14 thick gets
    // corners of about 4.7.
    const float corner = thickness / 3.0f;
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (thumb, corner);
    g.setColour (COLOUR_EDGE);
    g.drawRoundedRectangle (thumb, corner, 1.0f);
}

//==============================================================================
void TagPresetsButtonsLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    if (button.getToggleState())
    {
        // The gradient lies in the button's own coordinates and ends 20 pixels down; a taller
        // button carries on in the end colour.
        static const juce::ColourGradient onGradient (juce::Colour (34, 34, 35), 0.0f, 0.0f,
                                                      juce::Colour (106, 107, 107), 0.0f, 20.0f, false);
        g.setGradientFill (onGradient);
    }
    else
    {
        g.setColour (COLOUR_SCOPE_OFF);
    }

    g.fillRect (button.getLocalBounds());
}

//==============================================================================
CenteredPopupMenuLookAndFeel::CenteredPopupMenuLookAndFeel()
{
    popupMenuItemJustification = juce::Justification::centred;
}

CenteredPopupMenuLookAndFeel& CenteredPopupMenuLookAndFeel::getInstance()
{
    // Made on first use, once even when two threads ask together; it outlives every menu and
    // goes with the library's static objects (a plug-in's, when the host unloads it).
    static CenteredPopupMenuLookAndFeel instance;
    return instance;
}

//==============================================================================
void PresetsListLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY, int imageW, int imageH,
                                              const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton& button)
{
    // Text takes precedence over the image. This branch returns before the dimming below, so a
    // disabled button's text looks the same as an enabled one's.
    if (button.getButtonText().isNotEmpty())
    {
        g.setColour (COLOUR_BUTTON_TEXT);
        g.setFont (10.0f);
        g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
        return;
    }

    if (image == nullptr || ! image->isValid())
        return;

    // Only the first of the two passes below uses this opacity; the overlay pass takes its alpha
    // from the overlay colour.
    if (! button.isEnabled())
        imageOpacity *= 0.3f;

    const auto area = juce::Rectangle<int> (imageX, imageY, imageW, imageH);

    // An opaque overlay would hide the image's own colours anyway, so the plain pass is left out.
    if (! overlayColour.isOpaque())
    {
        g.setOpacity (imageOpacity);
        g.drawImage (*image, area.toFloat(), juce::RectanglePlacement::stretchToFit, false);
    }

    if (! overlayColour.isTransparent())
    {
        // The last argument makes JUCE use the image's alpha channel as a mask for the current
        // colour, so the tint keeps the image's outline.
        g.setColour (overlayColour);
        g.drawImage (*image, area.toFloat(), juce::RectanglePlacement::stretchToFit, true);
    }
}
