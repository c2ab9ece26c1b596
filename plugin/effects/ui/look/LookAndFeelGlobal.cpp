/*
 * Supplies colours, fonts and flat drawing for the controls of the panels that use it. The
 * constructor sets the colours that the slider and scroll bar drawing later look up on the
 * component, so a component can override them. Text of buttons and combo boxes shares one plain
 * font, while the display faces are reached by asking for a font with one of their names.
 */
#include "plugin/effects/ui/look/LookAndFeelGlobal.h"

namespace
{
    const juce::Colour COLOUR_BAR (0xff7e93b9);

    // Verdana's free stand-in.
    juce::Font panelTextFont()      { return juce::Font ("DejaVu Sans", 12.0f, juce::Font::plain); }
}

LookAndFeelGlobal::LookAndFeelGlobal()
{
    setColour (juce::ComboBox::textColourId, juce::Colour (0xff77b5d0));
    setColour (juce::TextEditor::textColourId, juce::Colour (0xff77b5d0));
    // Zero alpha makes the fill in drawLinearSlider invisible, so the panel shows through behind
    // the bar.
    setColour (juce::Slider::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff313741));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffd5f2ff));

    initTypefaces();
    glow.setGlowProperties (2.0f, juce::Colour (0xbf3e83b1));

    setColour (juce::TooltipWindow::backgroundColourId, juce::Colours::black.withAlpha (1.0f));
    setColour (juce::TooltipWindow::textColourId, juce::Colours::white);
}

LookAndFeelGlobal::~LookAndFeelGlobal() = default;

void LookAndFeelGlobal::initTypefaces()
{
    // Takes references to the typefaces held by the shared PanelTypefaces object, so a further
    // skin does not need its own set of faces.
    typeface500 = faces->museoSans500;
    typeface700 = faces->museoSans700;
    typefaceFreePixel = faces->freePixel;
    typefaceWendy = faces->wendy;
}

juce::Typeface::Ptr LookAndFeelGlobal::getTypefaceForFont (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();

    if (name == "Free Pixel")   return typefaceFreePixel;
    if (name == "Wendy")        return typefaceWendy;
    if (name == "500")          return typeface500;
    if (name == "700")          return typeface700;

    // Other names, the panel text font's among them, go the usual JUCE way.
    return LookAndFeel_V2::getTypefaceForFont (font);
}

juce::Font LookAndFeelGlobal::getTextButtonFont (juce::TextButton&, int)    { return panelTextFont(); }
juce::Font LookAndFeelGlobal::getComboBoxFont (juce::ComboBox&)             { return panelTextFont(); }

void LookAndFeelGlobal::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    // The label starts one pixel in and ends 4 pixels past the box: a box 80 wide gets a label
    // from 1 to 84. As drawComboBox is empty, the label is what the user sees of the box.
    label.setBounds (1, 1, box.getWidth() + 3, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void LookAndFeelGlobal::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                              bool isMouseOverButton, bool isButtonDown)
{
    // Keyboard focus, also in a child of the button, shows as stronger colour. The press and hover
    // steps then add up, so a button pressed under the mouse changes by both.
    auto colour = background.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f);

    if (isButtonDown)
        colour = colour.contrasting (0.2f);

    if (isMouseOverButton)
        colour = colour.contrasting (0.1f);

    colour = colour.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    g.setColour (colour);
    g.fillRect (0, 0, button.getWidth(), button.getHeight());
}

void LookAndFeelGlobal::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    g.fillAll (slider.findColour (juce::Slider::backgroundColourId));

    // Other styles, the vertical bar included, use the inherited background and thumb drawing.
    if (style != juce::Slider::LinearBar)
    {
        drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }

    // A disabled slider does not light up when the mouse merely passes over it.
    const bool lit = (slider.isMouseOverOrDragging() && slider.isEnabled()) || slider.isMouseButtonDown();
    g.setColour (lit ? COLOUR_BAR.brighter (0.4f) : COLOUR_BAR);
    // The bar grows from the left edge to the slider position: with x 0 and position 30 it is 30
    // wide.
    g.fillRect ((float) x, (float) y, sliderPos - (float) x, (float) slider.getHeight());
}

void LookAndFeelGlobal::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                       bool isVertical, int thumbStart, int thumbSize, bool, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));

    // Bars over 15 pixels thick get a one-pixel margin around the track, and the thumb lies one
    // pixel further in. At 16 thick the track is 14 and the thumb 12; at 15 they are 15 and 13.
    const int m = juce::jmin (width, height) > 15 ? 1 : 0;
    g.setColour (bar.findColour (juce::ScrollBar::trackColourId));
    g.fillRect (x + m, y + m, width - 2 * m, height - 2 * m);

    const int t = m + 1;
    g.setColour (bar.findColour (juce::ScrollBar::thumbColourId));

    // A thumb size of zero leaves the bare track. Otherwise the inset also shortens the thumb at
    // both ends.
    if (thumbSize > 0 && isVertical)
        g.fillRect (x + t, thumbStart + t, width - 2 * t, thumbSize - 2 * t);
    else if (thumbSize > 0)
        g.fillRect (thumbStart + t, y + t, thumbSize - 2 * t, height - 2 * t);
}
