/*
 * Overrides the parts of the application skin that differ in plug-in windows. The constructor
 * stores default colours, and most drawing methods look theirs up through the component, so a
 * colour set on a single component wins over the table. Text fields and combo boxes share the
 * combo box background colour. faceColour() and leftRounded() hold the shading and the shape, so a
 * change there reaches each method that uses them.
 */
#include "plugin/ui/kit/PluginUIWindowLookAndFeel.h"

#include "plugin/ui/kit/TitleBarText.h"

const juce::Colour PluginUIWindowLookAndFeel::TITLE_BAR_COLOUR (55, 58, 60);

PluginUIWindowLookAndFeel::PluginUIWindowLookAndFeel()
{
    namespace C = juce::Colours;
    // One grey for combo boxes, text fields and buttons, so that they match.
    const juce::Colour field (0xff414141);
    const std::pair<int, juce::Colour> table[] = {
        { juce::TextEditor::textColourId, C::white },
        { juce::TextEditor::highlightedTextColourId, C::lightgrey },
        { juce::TextEditor::highlightColourId, juce::Colour (0xff565656) },
        { juce::ComboBox::textColourId, C::white },
        { juce::ComboBox::backgroundColourId, field },
        { juce::TextEditor::focusedOutlineColourId, C::grey },
        { juce::TextEditor::backgroundColourId, field },
        { juce::Label::textColourId, C::lightgrey },
        { juce::PopupMenu::backgroundColourId, C::darkgrey },
        { juce::PopupMenu::textColourId, C::lightgrey },
        { juce::PopupMenu::headerTextColourId, C::grey },
        { juce::PopupMenu::highlightedBackgroundColourId, C::grey },
        { juce::PopupMenu::highlightedTextColourId, C::white },
        { juce::TextButton::buttonColourId, field },
    };

    for (const auto& [id, colour] : table)
        setColour (id, colour);
}

bool PluginUIWindowLookAndFeel::drawsOwnBackground (const juce::Button& button)
{
    // Built on the first call and then kept. The match is exact and case-sensitive, so renaming
    // one of these buttons gives it the skin's background again.
    static const juce::StringArray names { "Share button", "Favourite button",
                                           "Waveform options button", "Portamento options button" };
    return names.contains (button.getName());
}

juce::Colour PluginUIWindowLookAndFeel::faceColour (const juce::Component& c, juce::Colour background)
{
    // Focus in a child counts as well, such as the label of an editable combo box. An opaque
    // colour comes out at alpha 0.9 enabled and 0.5 disabled. A pure grey has no saturation to
    // scale, so focus does not show on it.
    return background.withMultipliedSaturation (c.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                     .withMultipliedAlpha (c.isEnabled() ? 0.9f : 0.5f);
}

juce::Path PluginUIWindowLookAndFeel::leftRounded (float x, float y, float w, float h, float corner)
{
    juce::Path p;
    // The four flags stand for top left, top right, bottom left and bottom right.
    p.addRoundedRectangle (x, y, w, h, corner, corner, true, false, true, false);
    return p;
}

//==============================================================================
void PluginUIWindowLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    if (drawsOwnBackground (button))
        return;

    // One pixel less than the button, together with the 0.5 offset below, centres the one-pixel
    // outline on whole pixels: an 80-pixel button is outlined from 0.5 to 79.5.
    const auto w = (float) button.getWidth() - 1.0f, h = (float) button.getHeight() - 1.0f;

    if (w <= 0.0f || h <= 0.0f)
        return;

    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    juce::Path shape;
    // A corner stays round only if both sides meeting there are free. A button connected on the
    // left loses its top left and bottom left curves.
    shape.addRoundedRectangle (0.5f, 0.5f, w, h, 3.0f, 3.0f,
                               ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

    const bool on = button.getToggleState();
    g.setColour (button.findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId));
    g.fillPath (shape);
    // The outline takes the text colour of the same toggle state, so frame and caption change
    // together.
    g.setColour (button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void PluginUIWindowLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId));
    // Up to two lines; a longer caption is squeezed to fit.
    g.drawFittedText (button.getButtonText(), 0, 0, button.getWidth(), button.getHeight(), juce::Justification::centred, 2);
}

//==============================================================================
void PluginUIWindowLookAndFeel::fillResizableWindowBackground (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                                               juce::ResizableWindow& window)
{
    // The preset bar paints the strip at the top itself.
    const int top = window.getContentComponentBorder().getTop() + unpaintedTop;
    // With a top border of 30 the fill starts at y = 65. The rows above keep whatever was drawn
    // there, so something else has to cover them.
    g.setColour (window.getBackgroundColour());
    g.fillRect (0, top, w, h - top);
}

void PluginUIWindowLookAndFeel::drawResizableWindowBorder (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                                           juce::ResizableWindow&)
{
    // The frame is one pixel wide whatever border size is passed in.
    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, w, h, 1);
}

void PluginUIWindowLookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                            int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                                            bool drawTitleTextOnLeft)
{
    // The bar is filled first because the title and icon go on top of it.
    g.setColour (TITLE_BAR_COLOUR);
    g.fillRect (0, 0, w, h);

    drawTitleWithIcon (window, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft, juce::Justification::centred);
}

//==============================================================================
void PluginUIWindowLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // Reads the skin's own colour, not the editor's, so a background set on a single editor has no
    // effect here. The two steps divide the brightness by 1.4 and then by 1.5: 65 becomes about
    // 30.
    g.setColour (findColour (juce::ComboBox::backgroundColourId).darker (0.4f).darker (0.5f));
    g.fillPath (leftRounded (0.0f, 0.0f, (float) width, (float) height, 4.0f));
}

void PluginUIWindowLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Only the alpha of the face colour is used. For an opaque background the dark line below gets
    // alpha 0.45 when enabled and 0.25 when disabled, so a disabled field has a fainter edge.
    const auto alpha = faceColour (editor, editor.findColour (juce::ComboBox::backgroundColourId)).getFloatAlpha();

    g.setColour (juce::Colours::black.brighter (0.4f));
    // The lighter line lies one pixel inside the dark one that follows. That one runs along the
    // component's very edge, so the outer half of its stroke is clipped away.
    g.strokePath (leftRounded (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 4.0f), juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::black.withAlpha (alpha * 0.5f));
    g.strokePath (leftRounded (0.0f, 0.0f, (float) width, (float) height, 4.0f), juce::PathStrokeType (1.0f));
}

void PluginUIWindowLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int buttonW, int,
                                              juce::ComboBox& box)
{
    const auto w = (float) width, h = (float) height;

    g.setColour (faceColour (box, box.findColour (juce::ComboBox::backgroundColourId)));
    g.fillRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 3.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 3.0f, 1.0f);

    // A box without area gets no arrows.
    if (width <= 0 || height <= 0)
        return;

    // The arrows scale with the button width. For a 100 x 24 box and a 20-pixel button, a is 5:
    // the right arrow runs from x = 92 to its tip at 97, the left one from 8 to its tip at 3, both
    // between y = 9.5 and 14.5.
    const auto a = (float) buttonW * 0.25f;
    // Integer division keeps the tips on a whole pixel: a height of 25 gives 12.
    const auto middle = (float) (height / 2);
    juce::Path arrows;
    arrows.addTriangle (w - a - 3.0f, (h - a) * 0.5f, w - a - 3.0f, (h + a) * 0.5f, w - 3.0f, middle);
    arrows.addTriangle (a + 3.0f, (h - a) * 0.5f, a + 3.0f, (h + a) * 0.5f, 3.0f, middle);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrows);
}

void PluginUIWindowLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The space kept free at the right grows with the height: in a 120 x 24 box the label covers x
    // = 4 to 105 and leaves 15 pixels.
    label.setBounds (4, 1, box.getWidth() - box.getHeight() + 5, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}
