/*
 * Draws combo boxes and scroll bars with shaded, slightly raised shapes. Both work in layers,
 * where each fill covers part of the one before, so the order of the calls makes the picture. A
 * combo box can opt out of the fixed colours through its component ID and then gets a flat arrow
 * in its own colours.
 */
#include "plugin/ui/kit/SkinMixIns.h"

const juce::Colour ComboBoxLookAndFeel::COLOUR_BG_DEFAULT (50, 49, 46);

void ComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // The marker may stand anywhere in the ID, next to other text, but its case must match.
    const auto custom = box.getComponentID().contains ("useCustomColours");
    const auto w = (float) width, h = (float) height;

    g.setColour (custom ? box.findColour (juce::ComboBox::outlineColourId) : juce::Colours::grey);
    // The edge colour goes down first, one pixel lower and further right. The face then covers all
    // but a thin line at the right and bottom.
    g.fillRoundedRectangle (2.0f, 2.0f, w - 2.0f, h - 2.0f, 2.0f);
    g.setColour (custom ? box.findColour (juce::ComboBox::backgroundColourId) : COLOUR_BG_DEFAULT);
    g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 2.0f);

    juce::Path arrow;
    // Points down, 8 pixels wide. In a box 24 high it runs from y = 7 to 17.5.
    arrow.addTriangle (w - 13.0f, 7.0f, w - 5.0f, 7.0f, w - 9.0f, h - 6.5f);

    if (custom)
    {
        g.setColour (box.findColour (juce::ComboBox::arrowColourId));
        g.fillPath (arrow);
        return;
    }

    // Drawn before the arrow is filled, so that the shadow stays beneath it.
    juce::DropShadow (juce::Colours::black, 1, { 0, 1 }).drawForPath (g, arrow);
    juce::ColourGradient shade (juce::Colour (220, 220, 220), 0.0f, 3.0f, juce::Colour (34, 34, 34), 0.0f, h - 2.0f, false);
    // This extra stop keeps the upper third light; the shade then drops quickly to dark at the
    // tip.
    shade.addColour (0.3, juce::Colour (190, 190, 190));
    g.setGradientFill (shade);
    g.fillPath (arrow);

    juce::Path rim;
    // Only the shadow of this slightly smaller triangle is drawn, on top of the arrow; the
    // triangle itself is not filled.
    rim.addTriangle (w - 12.5f, 8.0f, w - 5.5f, 8.0f, w - 9.0f, h - 7.0f);
    juce::DropShadow (juce::Colour (120, 120, 120), 1, { 0, 1 }).drawForPath (g, rim);
}

void ComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // A default-constructed colour is transparent black. With it as arrow colour the text gets the
    // whole box less a pixel a side; otherwise a 120 x 24 box gives a label 99 wide, leaving 20
    // pixels for the arrow.
    if (box.findColour (juce::ComboBox::arrowColourId) == juce::Colour())
        label.setBounds (box.getLocalBounds().reduced (1));
    else
        label.setBounds (1, 1, box.getWidth() - box.getHeight() + 3, box.getHeight() - 2);

    label.setFont (getComboBoxFont (box));
}

void ScrollBarLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                          bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    const juce::Colour track (0xff323232), highlight (0xff414141), thumbFrom (0xff6e6e6e), thumbTo (0xff5d5d5d), outline (0xff1c1c1c);

    // The gradient runs across the bar's thickness, and the two inner stops make its middle
    // lighter than its edges.
    auto band = vertical ? juce::ColourGradient (track, 0.0f, 0.0f, track, (float) width, 0.0f, false)
                         : juce::ColourGradient (track, 0.0f, 1.0f, track, 0.0f, (float) height - 2.0f, false);
    band.addColour (0.2, highlight);
    band.addColour (0.8, highlight);
    g.setGradientFill (band);
    g.fillRect (x, y, width, height);

    g.setColour (outline);
    if (vertical)
        g.drawRect (x, y, width, height, 1);
    else
        g.drawRect ((float) x - 0.5f, (float) y, (float) width + 1.0f, (float) height, 1.0f);

    juce::Rectangle<float> thumb;
    float corner = 0.0f;

    if (vertical)
    {
        g.setGradientFill (juce::ColourGradient (thumbFrom, 4.0f, 0.0f, thumbTo, (float) width - 8.0f, 0.0f, false));
        // The thumb keeps 6.5 pixels free before it and 5.5 after. In a bar 16 wide, start 10 and
        // size 40 give a thumb 8 wide and 28 long at y = 16.5.
        thumb = { 4.5f, (float) thumbStart + 6.5f, (float) width - 8.0f, (float) thumbSize - 12.0f };
        corner = (float) thumbCornerSize (width);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient (thumbFrom, 0.0f, 4.0f, thumbTo, 0.0f, (float) height - 8.0f, false));
        thumb = { (float) thumbStart + 6.5f, 4.5f, (float) thumbSize - 12.0f, (float) height - 8.0f };
        corner = (float) thumbCornerSize (height);
    }

    // A thumb shorter than its margins has nothing to draw.
    if (thumb.getWidth() <= 0.0f || thumb.getHeight() <= 0.0f)
        return;

    // Still filled with the gradient set in the branch above. That gradient replaced the outline
    // colour, which is why it is set again for the rim.
    g.fillRoundedRectangle (thumb, corner);
    g.setColour (outline);
    g.drawRoundedRectangle (thumb, corner, 1.0f);
}
