// The mixer skins drawn into images: the fader's groove and handle, the balance knob's value arc,
// the "FX" button that looks the same in every state, and the pitch shifter's knobs that use
// the balance skin.

#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"
#include "plugin/effects/ui/pitch/PitchShifterPanel.h"
#include "plugin/host/ui/skins/MixerSkins.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace MixerSkinsTestFile
{

namespace
{
    juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    int countPixels (const juce::Image& image, juce::Colour colour)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += image.getPixelAt (x, y) == colour ? 1 : 0;
        return n;
    }

    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }
}

TEST (MixerSkinsTest, AFaderDrawsItsGrooveAndKeepsTheHandleInside)
{
    MixerGainSliderLookAndFeel skin;
    EXPECT_EQ (MixerGainSliderLookAndFeel::mixer_plugin_host_handle_png().getBounds(), juce::Rectangle<int> (0, 0, 22, 35));
    EXPECT_EQ (MixerGainSliderLookAndFeel::grooveBounds (30, 116), juce::Rectangle<int> (13, 6, 2, 106));

    juce::Slider fader (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    fader.setLookAndFeel (&skin);
    fader.setRange (0.0, 3.981071705534973, 0.001);
    fader.setBounds (0, 0, 30, 116);

    // At the top value the handle sits at the top: the groove shows below it, to its end.
    fader.setValue (fader.getMaximum());
    auto image = render (fader);
    const auto groove = MixerGainSliderLookAndFeel::COLOUR_SLIDER_BG_TRACK;
    EXPECT_EQ (image.getPixelAt (13, 100), groove);
    EXPECT_EQ (image.getPixelAt (14, 111), groove);
    EXPECT_NE (image.getPixelAt (13, 112), groove);
    EXPECT_NE (image.getPixelAt (13, 5), groove);

    // Over the whole travel the handle's middle stays on the groove.
    for (double v : { 0.0, 0.5, 1.0, 2.0, fader.getMaximum() })
    {
        fader.setValue (v);
        const float sliderPos = (float) fader.getPositionOfValue (v);
        const auto handle = skin.handlePosition (fader.getWidth(), sliderPos);
        EXPECT_EQ (handle.x, 15 - 11);
        EXPECT_EQ (handle.y, (int) std::floor (0.77f * sliderPos));
        EXPECT_GE (handle.y + 35 / 2, 6) << v;
        EXPECT_LE (handle.y + 35 / 2, 6 + 106) << v;
    }

    fader.setLookAndFeel (nullptr);
}

TEST (MixerSkinsTest, TheBalanceKnobShowsItsValueAsABlueArc)
{
    MixerBalanceSliderLookAndFeel skin;
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    knob.setLookAndFeel (&skin);
    knob.setRange (0.0, 1.0);
    knob.setBounds (0, 0, 40, 40);
    const auto blue = MixerBalanceSliderLookAndFeel::COLOUR_VALUE_ARC;

    knob.setValue (0.0);
    EXPECT_EQ (countPixels (render (knob), blue), 0);
    EXPECT_TRUE (MixerBalanceSliderLookAndFeel::valueArc (0, 0, 40, 40, 0.0f, 1.0f, 5.0f).isEmpty());

    knob.setValue (0.5);
    const int half = countPixels (render (knob), blue);
    knob.setValue (1.0);
    const int full = countPixels (render (knob), blue);
    EXPECT_GT (half, 20);
    EXPECT_GT (full, half + 20);

    // At 1 the arc runs from the start angle to the end angle.
    const float start = juce::MathConstants<float>::pi * 1.2f, end = juce::MathConstants<float>::pi * 2.8f;
    const auto arc = MixerBalanceSliderLookAndFeel::valueArc (0, 0, 40, 40, 1.0f, start, end);
    const auto onRing = [] (float angle) { return juce::Point<float> (20.0f, 20.0f).getPointOnCircumference (17.0f, angle); };
    EXPECT_TRUE (arc.contains (onRing (start + 0.05f)));
    EXPECT_TRUE (arc.contains (onRing (end - 0.05f)));
    EXPECT_FALSE (arc.contains (onRing (juce::MathConstants<float>::pi * 1.0f)));

    knob.setLookAndFeel (nullptr);
}

TEST (MixerSkinsTest, TheFXButtonLooksTheSameInEveryState)
{
    MixerFXButtonLookAndFeel skin;
    juce::DrawableButton button ("FXButton", juce::DrawableButton::ImageOnButtonBackground);
    button.setLookAndFeel (&skin);
    button.setBounds (0, 0, 148, 25);

    const auto normal = render (button);
    EXPECT_GT (countPixels (normal, MixerFXButtonLookAndFeel::COLOUR_BUTTON_TRIANGLE), 10);

    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (sameImage (render (button), normal));

    for (auto state : { juce::Button::buttonOver, juce::Button::buttonDown })
    {
        button.setState (state);
        EXPECT_TRUE (sameImage (render (button), normal)) << (int) state;
    }

    button.setLookAndFeel (nullptr);
}

TEST (MixerSkinsTest, ThePitchShifterKnobsUseTheBalanceSkin)
{
    PitchShifterAudioProcessor shifter;
    PitchShifterPanel panel (&shifter);

    for (int i = 0; i < 3; ++i)
        EXPECT_NE (dynamic_cast<MixerBalanceSliderLookAndFeel*> (&panel.getKnob (i).getLookAndFeel()), nullptr) << i;

    EXPECT_GT (countPixels (render (panel), MixerBalanceSliderLookAndFeel::COLOUR_KNOB_BODY), 50);
}

} // namespace MixerSkinsTestFile
