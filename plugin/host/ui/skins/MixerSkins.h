#pragma once

// Three small skins that draw single controls of the effects-chain host: the mixer strip's gain
// fader, the dark knob with a blue value arc (mixer pan, and the pitch shifter's knobs), and the
// "FX" button of the host processor's small editor. Each overrides only the drawing it names;
// everything else is the framework's.

#include <juce_gui_basics/juce_gui_basics.h>

/** A thin groove with an image handle. */
class MixerGainSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    MixerGainSliderLookAndFeel();

    /** The handle picture, 22 x 35. */
    static juce::Image mixer_plugin_host_handle_png();

    static inline const juce::Colour COLOUR_SLIDER_BG_TRACK { 68, 68, 68 };

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** The groove drawn for a fader of that width and height: (width / 2 - 2, 6, 2, height * 0.915). */
    static juce::Rectangle<int> grooveBounds (int width, int sliderHeight);

    /** Where the handle's top-left goes for a value position. */
    juce::Point<int> handlePosition (int width, float sliderPos) const;

private:
    juce::Image handle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerGainSliderLookAndFeel)
};

/** A dark knob with a blue value arc; its linear form is a black bar. */
class MixerBalanceSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    MixerBalanceSliderLookAndFeel() = default;

    static inline const juce::Colour COLOUR_KNOB_BODY  { 31, 31, 31 };
    static inline const juce::Colour COLOUR_KNOB_RING  { 90, 90, 90 };
    static inline const juce::Colour COLOUR_VALUE_ARC  { 54, 198, 239 };
    static inline const juce::Colour COLOUR_KNOB_CAP   { 85, 85, 85 };

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** The value arc for a knob area and position; empty at position 0. */
    static juce::Path valueArc (int x, int y, int width, int height, float sliderPos,
                                float rotaryStartAngle, float rotaryEndAngle);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerBalanceSliderLookAndFeel)
};

/** "FX", a small downward triangle and a thin frame; the same in every button state. One
    instance is shared by the host processor's editors (juce::SharedResourcePointer). */
class MixerFXButtonLookAndFeel : public juce::LookAndFeel_V2
{
public:
    MixerFXButtonLookAndFeel() = default;

    static inline const juce::Colour COLOUR_BUTTON_TRIANGLE { 153, 153, 153 };
    static inline const juce::Colour COLOUR_BUTTON_TEXT     { 192, 192, 192 };

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerFXButtonLookAndFeel)
};
