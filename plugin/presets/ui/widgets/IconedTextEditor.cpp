/*
 * Extends the text editor with state that its own skin reads back while painting: the skin casts
 * the editor it is given to this class and asks it for gradient and icon. The setters therefore
 * only store values, redo the layout where the indents depend on them, and repaint.
 */
#include "plugin/presets/ui/widgets/IconedTextEditor.h"

IconedTextEditor::IconedTextEditor (const juce::String& name)
    : juce::TextEditor (name)
{
    setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::black.brighter (0.4f));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (43, 43, 43));
    setLookAndFeel (&skin);
}

IconedTextEditor::~IconedTextEditor()
{
    // The skin is a member and dies before the TextEditor base does, so the editor must let go of
    // it here.
    setLookAndFeel (nullptr);
}

void IconedTextEditor::setLeftImageButton (juce::ImageButton* button)
{
    if (leftButton != nullptr)
    {
        leftButton->setVisible (false);
        removeChildComponent (leftButton);
    }

    leftButton = button;
    if (leftButton != nullptr)
        addAndMakeVisible (leftButton);

    resized();
}

void IconedTextEditor::setIcon (const juce::Image& image)
{
    icon = image;
    // The size has not changed, so nothing else would set the indents for the new icon.
    resized();
    repaint();
}

void IconedTextEditor::setGradient (const juce::ColourGradient& newGradient)
{
    gradient.point1 = newGradient.point1;
    gradient.point2 = newGradient.point2;
    gradient.isRadial = newGradient.isRadial;
    // Without this the new stops would be added to the old ones.
    gradient.clearColours();
    for (int i = 0; i < newGradient.getNumColours(); ++i)
        gradient.addColour (newGradient.getColourPosition (i), newGradient.getColour (i));
    gradientVisible = true;
    repaint();
}

void IconedTextEditor::resized()
{
    juce::TextEditor::resized();

    if (icon.isValid() || leftButton != nullptr)
    {
        // The left indent equals the height, which keeps the text clear of a square at the left
        // end. At height 28 the text starts at 28, and the icon fills 14 by 14 pixels from (7, 7).
        setIndents (getHeight(), 6);
        if (leftButton != nullptr)
            leftButton->setTopLeftPosition (0, (getHeight() - leftButton->getHeight()) / 2);
    }
}

void IconedTextEditor::CustomLookAndFeel_V3::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                                      juce::TextEditor& editor)
{
    auto* field = dynamic_cast<IconedTextEditor*> (&editor);

    if (field != nullptr && field->isGradientVisible())
        g.setGradientFill (field->getGradient());
    else
        g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);

    if (field != nullptr && field->getIcon().isValid())
    {
        const int h = editor.getHeight();
        g.drawImage (field->getIcon(), h / 4, h / 4, h - h / 2, h - h / 2,
                     0, 0, field->getIcon().getWidth(), field->getIcon().getHeight());
    }
}
