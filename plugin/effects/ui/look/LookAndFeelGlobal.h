#pragma once

#include "plugin/effects/ui/look/PanelTypefaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The flat dark skin the analogue filter and delay panels hold: it hands out the panels'
    display faces by typeface name ("500", "700", "Free Pixel", "Wendy", exactly), and draws
    buttons, combo boxes, bar sliders and scroll bars flat. Message thread only.
*/
class LookAndFeelGlobal : public juce::LookAndFeel_V2
{
public:
    LookAndFeelGlobal();
    ~LookAndFeelGlobal() override;

    bool areScrollbarButtonsVisible() override     { return false; }
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, const juce::Slider::SliderStyle, juce::Slider&) override;
    void drawStretchableLayoutResizerBar (juce::Graphics&, int, int, bool, bool, bool) override {}

    /** Builds the four display faces (again) into their members. */
    void initTypefaces();

    juce::Typeface::Ptr typeface500, typeface700, typefaceFreePixel, typefaceWendy;

private:
    juce::SharedResourcePointer<PanelTypefaces> faces;
    juce::GlowEffect glow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelGlobal)
};
