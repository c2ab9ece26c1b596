#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The dark combo-box look of the plug-in code. A box whose component ID contains
    "useCustomColours" is drawn in its own outline, background and arrow colours; every other
    box gets the fixed look (grey edge, dark face, a shaded arrow).
*/
class ComboBoxLookAndFeel : public virtual juce::LookAndFeel_V2
{
public:
    static const juce::Colour COLOUR_BG_DEFAULT;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};

/** Slim scroll bars without arrow buttons: a banded track and a rounded thumb. */
class ScrollBarLookAndFeel : public virtual juce::LookAndFeel_V2
{
public:
    int getDefaultScrollbarWidth() override                         { return 8; }
    bool areScrollbarButtonsVisible() override                      { return false; }
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    /** The thumb's corner size for a bar of that thickness. */
    static int thumbCornerSize (int thickness) noexcept             { return thickness / 3; }
};
