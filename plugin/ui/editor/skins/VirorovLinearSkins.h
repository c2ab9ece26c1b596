#pragma once

// The sampler editor's linear controls and toggles: the pitch and modulation wheels, the thin
// horizontal value slider of the option menus, and the two image toggles.

#include "plugin/ui/editor/skins/VirorovKnobSkins.h"

/** The wheels beside the keyboard: a wheel picture with an indent at the value. */
class VirorovKeyboardKnobLookAndFeel : public AppLookAndFeel
{
public:
    VirorovKeyboardKnobLookAndFeel();

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                     float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    juce::Image wheelImage, indentImage;
};

/** A thin bar with a value bar (red while routed) and a round thumb. */
class VirorovHorizontalSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    using RoutingAdapter = VirorovRoutingAdapterOf<VirorovHorizontalSliderLookAndFeel>;

    VirorovHorizontalSliderLookAndFeel();

    /** Where the thumb's left edge goes: never further right than x + width - H/2 - 13. */
    int thumbX (int x, int width, float sliderPos) const;
    /** The value bar's colour. */
    static juce::Colour valueColour (bool routed);

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                     float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                                float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    juce::Image thumbImage;
    RoutingAdapter* adapter = nullptr;
};

/** A left/right switch picture; the button takes the picture's size. */
class VirorovHorizontalToggleLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;
    juce::Image currentImage;
};

/** A small square lamp; a disabled toggle always shows its off picture. */
class VirorovSquareToggleLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;
    juce::Image currentImage;
};

/** Popup menus and tooltips on a translucent dark plate with a border. */
class VirorovPopupMenuLookAndFeel : public AppLookAndFeel
{
public:
    VirorovPopupMenuLookAndFeel();

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);
};

/** The waveform area's resizer: visible only while hovered or dragged. */
class VirorovWaveformEditorLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;
};
