/*
 * Paints the rounded text fields, the drop-down button's triangle, the frame of the forms'
 * combo-box lists and the check boxes. The tag editor and its inner field take fill and outline
 * from one path, so the two agree whichever way the right corners are set. One helper picks the
 * outline colour from the enabled and focus states. List items are handed to a drawing routine
 * shared with the sound library's skins.
 */
#include "client/ui/kit/skins/KVEditorLookAndFeels.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/skins/KVSoundLibLookAndFeels.h"

namespace
{
    // Disabled is tested first, so a disabled field gets the lighter outline even when it is
    // passed as focused.
    juce::Colour outlineFor (bool enabled, bool focused)
    {
        if (! enabled)
            return KVAppColours::TextEditorOutlineColour.brighter (0.4f);
        return focused ? KVAppColours::TextEditorOutlineColour.darker (0.4f) : KVAppColours::TextEditorOutlineColour;
    }
}

// The half-pixel inset centres a 1 px stroke in the outermost pixels, which keeps the line sharp
// and inside the component. A 100 x 24 field gives a path from (0.5, 0.5) to (99.5, 23.5).
juce::Path KVTagsTextEditLookAndFeel::fieldShape (int width, int height) const
{
    juce::Path path;
    path.addRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f, 4.0f,
                              true, ! connectedRight, true, ! connectedRight);
    return path;
}

void KVTagsTextEditLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    drawTagsTextEditorBackground (g, width, height, editor);
}

void KVTagsTextEditLookAndFeel::drawTagsTextEditorBackground (juce::Graphics& g, int width, int height, juce::Component&)
{
    // The path leaves the rounded corners uncovered, so the surrounding tab colour has to go down
    // first.
    g.fillAll (KVAppColours::TabContentBackground);
    g.setColour (KVAppColours::TextEditorBackgroundColour);
    g.fillPath (fieldShape (width, height));
}

void KVTagsTextEditLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A read-only editor can take the focus for selecting text, but keeps the normal outline.
    g.setColour (outlineFor (editor.isEnabled(), editor.hasKeyboardFocus (false) && ! editor.isReadOnly()));
    g.strokePath (fieldShape (width, height), juce::PathStrokeType (1.0f));
}

void KVTagsTextEditLookAndFeel::drawTagsTextEditorOutline (juce::Graphics& g, int width, int height, juce::Component& tagEditor)
{
    g.setColour (outlineFor (tagEditor.isEnabled(), tagEditor.hasKeyboardFocus (true)));
    g.strokePath (fieldShape (width, height), juce::PathStrokeType (1.0f));
}

void KVComboBoxWithAutocompletionLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                                    bool, bool)
{
    if (button.getComponentID() != "ComboBox dropdown button")
        return;

    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    juce::Path triangle;
    // The tip points down: in a 20 x 20 button the corners are (10, 12), (14, 8) and (6, 8).
    triangle.addTriangle (0.5f * w, 0.6f * h, 0.7f * w, 0.4f * h, 0.3f * w, 0.4f * h);
    g.setColour (KVAppColours::ComboBoxTriangleColour);
    g.fillPath (triangle);
}

void KVComboBoxPopupLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::Path box;
    // Starting at y = -1 pushes the top edge's stroke out of the component, so the list has no
    // line where it meets its box. The bottom edge lies at height - 0.5 and stays visible.
    box.addRoundedRectangle (0.5f, -1.0f, (float) width - 1.0f, (float) height + 0.5f, 4.0f, 4.0f, false, false, true, true);
    g.setColour (KVAppColours::TextEditorBackgroundColour);
    g.fillPath (box);
    g.setColour (KVAppColours::TextEditorOutlineColour.darker (0.4f));
    g.strokePath (box, juce::PathStrokeType (1.0f));
}

void KVComboBoxPopupLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                    bool isActive, bool isHighlighted, bool isTicked, bool,
                                                    const juce::String& text, const juce::String&, const juce::Drawable*,
                                                    const juce::Colour*)
{
    // The last argument turns dimming off: inactive items look like active ones here and can be
    // highlighted too.
    KVPopupItemDrawing::drawItem (g, *this, getFont(), area, isSeparator, isActive, isHighlighted, isTicked, text, false);
}

void KVComboBoxPopupLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                                            int& idealWidth, int& idealHeight)
{
    // The root look measures its menu items by the same rule.
    KVAppLookAndFeel::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
}

void KVCheckBoxLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float, float, float, float s,
                                         bool ticked, bool, bool, bool)
{
    g.setColour (KVAppColours::RadioTickBoxBorderDropColour);
    // Drawn one pixel lower than the box and before it, so that what remains in view is mainly a
    // drop line under the bottom edge.
    g.drawRoundedRectangle (1.0f, 2.0f, s, s, 2.0f, 1.0f);
    g.setColour (KVAppColours::RadioTickBoxBackgroundColour);
    g.fillRoundedRectangle (1.0f, 1.0f, s - 1.0f, s - 1.0f, 2.0f);
    g.setColour (KVAppColours::RadioTickBoxBorderColour);
    g.drawRoundedRectangle (1.0f, 1.0f, s, s, 2.0f, 1.0f);

    if (ticked)
    {
        // The mark is two thirds of the box and centred in it: for s = 15, d is 10 and o is 3.5,
        // which leaves 2.5 on each side of a box running from 1 to 16.
        const float d = s * 2.0f / 3.0f;
        const float o = (s - d) * 0.5f + 1.0f;
        g.setColour (KVAppColours::RadioTickBoxTickedBackgroundColour);
        g.fillRoundedRectangle (o, o, d, d, 2.5f);
    }
}
