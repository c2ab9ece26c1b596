/*
 * Draws a text button whose left end is a square holding an icon. Each button carries its own look
 * object and installs it on construction; JUCE's button painting then calls that look for the
 * face, divider and icon first and for the caption second. Both steps cast the button back to ask
 * whether it has an icon, so a button of another class, or one with no valid image, gets a plain
 * face and a caption without the icon's offset.
 */
#include "client/ui/kit/buttons/KVIconedTextButton.h"

#include "client/ui/kit/skins/KVSkinDrawing.h"

KVIconedTextButton::KVIconedTextButton (const juce::Image& image, juce::String text, juce::Colour colour)
    : icon (image)
{
    setLookAndFeel (&look);
    setButtonText (text);
    setColour (juce::TextButton::buttonColourId, colour);
}

KVIconedTextButton::~KVIconedTextButton()
{
    // Members are destroyed before the base class, so the button must let go of the look while it
    // still exists.
    setLookAndFeel (nullptr);
}

void KVIconedTextButton::setImage (const juce::Image& image)
{
    icon = image;
    repaint();
}

void KVIconedTextButton::setButtonColour (const juce::Colour& colour)
{
    setColour (juce::TextButton::buttonColourId, colour);
}

void KVIconedTextButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& colour,
                                                          bool isMouseOver, bool isButtonDown)
{
    auto base = colour;
    // Pressed is tested first because a pressed button is normally hovered as well.
    if (isButtonDown)
        base = base.darker (0.2f);
    else if (isMouseOver)
        base = base.brighter (0.4f);

    const int h = button.getHeight();
    auto* iconed = dynamic_cast<KVIconedTextButton*> (&button);
    auto outline = KVSkinDrawing::raisedOutline (button.getWidth(), h, 2.0f);

    if (iconed != nullptr && iconed->hasIcon())
    {
        // The thin line between the icon's square and the caption.
        juce::Path divider;
        // The icon's square is as wide as the button is high, so on a 100 by 30 button the line
        // stands at x = 30.
        divider.addLineSegment ({ (float) h, 0.5f, (float) h, (float) h - 1.0f }, 0.5f);
        outline.addPath (divider);
    }

    KVSkinDrawing::drawRaisedShape (g, outline, base, button.getWidth(), h);

    // The image is stretched to h by h whatever its proportions; a button of no height has nothing
    // to scale to.
    if (iconed != nullptr && iconed->hasIcon() && h > 0)
        g.drawImageAt (iconed->getImage().rescaled (h, h, juce::Graphics::mediumResamplingQuality), 0, 0);
}

void KVIconedTextButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont (button, button.getHeight());
    auto* iconed = dynamic_cast<KVIconedTextButton*> (&button);
    const bool withIcon = iconed != nullptr && iconed->hasIcon();

    auto area = KVSkinDrawing::captionArea (button, (int) font.getHeight(), withIcon ? button.getHeight() : 0);
    if (! withIcon)
        area.setLeft (0);   // without an icon the caption starts at the edge

    g.setFont (font);
    g.setColour (juce::Colours::white);
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1);
}
