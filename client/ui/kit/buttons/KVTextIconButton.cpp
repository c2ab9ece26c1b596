/*
 * Paints a frameless button as an icon over a one-line caption, or as the caption alone across the
 * whole area when the icon is not valid. Hover and press show only as lower opacity. The font is
 * looked up afresh on each paint, so a change of the default look takes effect at the next one.
 */
#include "client/ui/kit/buttons/KVTextIconButton.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"

KVTextIconButton::KVTextIconButton (const juce::String& name, const juce::Image& image, const juce::String& text, bool isUnderlined)
    : juce::Button (name), caption (text), icon (image), underlined (isUnderlined),
      textColour (KVAppColours::TextIconButtonTextColour)
{
}

KVTextIconButton::~KVTextIconButton() = default;

void KVTextIconButton::setText (const juce::String& text)
{
    caption = text;
}

int KVTextIconButton::getBestWidth() const
{
    return caption.isEmpty() ? 0 : juce::Font (12.0f).getStringWidth (caption);
}

void KVTextIconButton::setTextColour (const juce::Colour& colour)
{
    textColour = colour;
    repaint();
}

void KVTextIconButton::setTextBold (bool shouldBeBold)
{
    bold = shouldBeBold;
    repaint();
}

void KVTextIconButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const float alpha = isButtonDown ? 0.6f : (isMouseOver ? 0.8f : 1.0f);
    // This opacity serves the icon. Each later setColour replaces it, which is why the caption's
    // colour has to carry the same alpha itself.
    g.setOpacity (alpha);

    // The application's font: the root look's when it is installed, else its 15-point size.
    juce::Font font (15.0f);
    if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()))
        font = look->getFont();
    if (bold)
        font = font.boldened();
    font.setUnderline (underlined);

    g.setFont (font);
    const int w = getWidth(), h = getHeight();

    if (icon.isValid())
    {
        // The icon takes two thirds of the upper two thirds. At h = 60 the box is 40 and the icon
        // 26 high, starting at y = 7; a 32 by 16 image is then 52 wide, and the caption gets 20
        // pixels from y = 33.
        const int box = 2 * h / 3;
        const int iconHeight = box * 2 / 3;
        const int iconWidth = icon.getHeight() > 0 ? iconHeight * icon.getWidth() / icon.getHeight() : 0;
        const int top = (box - iconHeight) / 2;
        g.drawImage (icon, (w - iconWidth) / 2, top, iconWidth, iconHeight, 0, 0, icon.getWidth(), icon.getHeight());

        g.setColour (textColour.withAlpha (alpha));
        g.drawFittedText (caption, 0, top + iconHeight, w, h / 3, juce::Justification::centred, 1);
    }
    else if (caption.isNotEmpty())
    {
        g.setColour (textColour.withAlpha (alpha));
        g.drawFittedText (caption, 0, 0, w, h, juce::Justification::centred, 1);
    }
}
