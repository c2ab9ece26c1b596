#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace KVVirorov
{
    /**
        The skin of the editor's option menus: a dark translucent plate, left-aligned items
        with a check box on the right of every item (ticked or not, enabled or not), and
        section headers underlined like separators.
    */
    class VirorovWaveformOptionsLookAndFeel : public juce::LookAndFeel_V2
    {
    public:
        VirorovWaveformOptionsLookAndFeel (juce::Image unticked, juce::Image ticked);

        /** Where an item's text goes and where its check box is drawn. */
        juce::Rectangle<int> textArea (const juce::Rectangle<int>& item) const;
        juce::Point<int> checkBoxPosition (const juce::Rectangle<int>& item) const;

        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
        void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area, const juce::String& sectionName) override;

    private:
        juce::Image uncheckedImage, checkedImage;
        juce::Colour textColour { juce::Colours::white.withAlpha (0.75f) };
    };
}

/** The standard progress bar, in the skin's colours where they are set (not transparent). */
class VirorovProgressBarLookAndFeel : public juce::LookAndFeel_V2
{
public:
    juce::Colour backgroundColour { juce::Colours::transparentBlack }, foregroundColour { juce::Colours::transparentBlack };

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;
};
