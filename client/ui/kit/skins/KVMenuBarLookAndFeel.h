#pragma once

#include "client/ui/kit/KVAppLookAndFeel.h"

/**
    The menus of the launch window's menu bar: the client's menu look, plus each command's
    keys at the right of its item. Elsewhere a system menu bar shows the keys itself; here the
    bar is drawn by the program, and the keys are how a person learns them.
*/
class KVMenuBarLookAndFeel : public KVAppLookAndFeel
{
public:
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;

    /** The keys' text as the item shows it ("Ctrl+S"), from the framework's description. */
    static juce::String keysText (const juce::String& shortcutKeyText);
};
