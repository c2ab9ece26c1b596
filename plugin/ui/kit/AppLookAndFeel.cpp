#include "plugin/ui/kit/AppLookAndFeel.h"

AppLookAndFeel::AppLookAndFeel() = default;
AppLookAndFeel::~AppLookAndFeel() = default;

void AppLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                        bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                        bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                        const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Separators and the framework's own alignment need nothing of ours.
    if (isSeparator || popupMenuItemJustification == juce::Justification::centredLeft)
    {
        juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked,
                                                 hasSubMenu, text, shortcutKeyText, icon, textColour);
        return;
    }

    // The framework draws the background, tick, icon, arrow and shortcut; the text is ours.
    juce::LookAndFeel_V4::drawPopupMenuItem (g, area, false, isActive, isHighlighted, isTicked,
                                             hasSubMenu, {}, shortcutKeyText, icon, textColour);

    auto font = getPopupMenuFont();
    auto r = area.reduced (1).reduced (juce::jmin (5, area.getWidth() / 20), 0);
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    if (isHighlighted && isActive)
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    else
        g.setColour ((textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId))
                         .withMultipliedAlpha (isActive ? 1.0f : 0.5f));

    g.setFont (font);

    if (popupMenuItemJustification != juce::Justification::centred)
    {
        // Left of the shortcut text, past the tick or icon column.
        r.removeFromLeft (juce::roundToInt (maxFontHeight * (icon != nullptr ? 1.5f : 1.0f)));

        if (shortcutKeyText.isNotEmpty())
        {
            auto shortcutFont = font;
            shortcutFont.setHeight (font.getHeight() * 0.75f);
            r.removeFromRight (shortcutFont.getStringWidth (shortcutKeyText) + 6);
        }
    }

    g.drawFittedText (text, r, popupMenuItemJustification, 1);
}
