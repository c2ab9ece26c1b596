/*
 * Adds the shortcut keys to menu items that the root look has already painted. The framework's
 * description of the keys is first rewritten into menu style, and an empty result means nothing is
 * added.
 */
#include "client/ui/kit/skins/KVMenuBarLookAndFeel.h"

#include "client/ui/kit/KVAppColours.h"

void KVMenuBarLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String& shortcutKeyText,
                                              const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The base must draw first, since its item background would otherwise cover the keys.
    KVAppLookAndFeel::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                         text, shortcutKeyText, icon, textColour);

    const auto keys = keysText (shortcutKeyText);
    if (isSeparator || keys.isEmpty())
        return;

    // Right-aligned in the item's margin, smaller and lighter than the item's own text.
    const auto keysColour = KVAppColours::PopupMenuDisabledTextColour;
    g.setColour (isActive ? keysColour : keysColour.withMultipliedAlpha (0.6f));
    g.setFont (getPopupMenuFont());
    g.drawText (keys, area.withTrimmedRight (12), juce::Justification::centredRight, false);
}

juce::String KVMenuBarLookAndFeel::keysText (const juce::String& shortcutKeyText)
{
    // The framework writes a key as "ctrl + S" (or "shortcut: 'S'" for a bare key); a menu
    // writes it "Ctrl+S".
    auto keys = shortcutKeyText.trim();
    // Takes what lies between the quotes: "shortcut: 'S'" becomes "S'" and then "S".
    if (keys.startsWith ("shortcut: '") && keys.endsWithChar ('\''))
        keys = keys.fromFirstOccurrenceOf ("'", false, false).dropLastCharacters (1);
    keys = keys.replace (" + ", "+");
    juce::StringArray parts;
    // Splitting keeps empty parts, so a plus key survives: "ctrl + +" becomes "ctrl++", splits
    // into "ctrl", "" and "", and joins again as "Ctrl++".
    parts.addTokens (keys, "+", {});
    for (auto& part : parts)
        if (part.length() > 1)
            part = part.substring (0, 1).toUpperCase() + part.substring (1);
    // "ctrl + shift + S" ends as "Ctrl+Shift+S"; empty input has no parts and gives an empty
    // string.
    return parts.joinIntoString ("+");
}
