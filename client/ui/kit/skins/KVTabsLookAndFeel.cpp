/*
 * Paints flat tab-style buttons for JUCE's skin callbacks. Text buttons take two calls, face with
 * edge lines first and caption after, and both pick their colours by the same lit() test, so face
 * and caption change together. Image buttons get the edge lines and then the image on top, with no
 * face fill. Nothing is stored between calls: the look follows from the button and the flags
 * passed in.
 */
#include "client/ui/kit/skins/KVTabsLookAndFeel.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/skins/KVSkinDrawing.h"

namespace
{
    bool lit (const juce::Button& button, bool isMouseOver, bool isButtonDown)
    {
        // A button that is toggled on counts as lit even without the mouse, which keeps a selected
        // tab highlighted.
        return isMouseOver || isButtonDown || button.getToggleState();
    }
}

void KVTabsLookAndFeel::drawEdgeLines (juce::Graphics& g, const juce::Button& button)
{
    const int w = button.getWidth(), h = button.getHeight();
    g.setColour (KVAppColours::ChatButtonBorderColour);
    if (! button.isConnectedOnBottom()) g.fillRect (0, h - 1, w, 1);
    if (! button.isConnectedOnLeft())   g.fillRect (0, 0, 1, h);
    if (! button.isConnectedOnRight())  g.fillRect (w - 1, 0, 1, h);
    if (! button.isConnectedOnTop())    g.fillRect (0, 0, w, 1);
}

void KVTabsLookAndFeel::drawPlainImage (juce::Graphics& g, const juce::Image* image, int x, int y, int w, int h,
                                        juce::Colour overlay, float opacity, const juce::ImageButton&)
{
    if (image == nullptr || ! image->isValid())
        return;

    // An opaque overlay would hide the image completely, so this pass is skipped then; a
    // half-transparent one runs both passes, the image first and the tint above it.
    if (! overlay.isOpaque())
    {
        g.setOpacity (opacity);
        g.drawImage (*image, x, y, w, h, 0, 0, image->getWidth(), image->getHeight(), false);
    }

    if (! overlay.isTransparent())
    {
        g.setColour (overlay);
        // The final true uses the image as a mask: its alpha channel is filled with the overlay
        // colour, so transparent parts stay untinted.
        g.drawImage (*image, x, y, w, h, 0, 0, image->getWidth(), image->getHeight(), true);
    }
}

void KVTabsLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool isMouseOver, bool isButtonDown)
{
    g.fillAll (lit (button, isMouseOver, isButtonDown) ? KVAppColours::ChatButtonSelectedBackgroundColour
                                                       : KVAppColours::ChatButtonBackgroundColour);
    drawEdgeLines (g, button);
}

void KVTabsLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    g.setFont (font);
    g.setColour (lit (button, isMouseOver, isButtonDown) ? KVAppColours::ChatButtonSelectedTextColour
                                                         : KVAppColours::ChatButtonTextColour);
    g.drawFittedText (button.getButtonText(),
                      KVSkinDrawing::captionArea (button, juce::roundToInt (font.getHeight() * 0.6f)),
                      juce::Justification::centred, 2);
}

void KVTabsLookAndFeel::drawImageButton (juce::Graphics& g, juce::Image* image, int x, int y, int w, int h,
                                         const juce::Colour& overlay, float opacity, juce::ImageButton& button)
{
    drawEdgeLines (g, button);
    drawPlainImage (g, image, x, y, w, h, overlay, opacity, button);
}
