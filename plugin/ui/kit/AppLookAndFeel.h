#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The plug-in code's root skin. One instance is shared by all plug-in instances of a process
    (through juce::SharedResourcePointer) and serves as the process-wide default look-and-feel.

    Popup-menu items are drawn with a text justification of the skin's choice: centred text is
    fitted into the whole item, any other justification places it in the area left of the
    shortcut text. A derived skin changes popupMenuItemJustification to change the alignment.
*/
class AppLookAndFeel : public juce::LookAndFeel_V4
{
public:
    AppLookAndFeel();
    ~AppLookAndFeel() override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

protected:
    juce::Justification popupMenuItemJustification { juce::Justification::centredLeft };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppLookAndFeel)
};
