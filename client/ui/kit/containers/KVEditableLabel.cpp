/*
 * Holds an in-place editable label and a viewport that scrolls one piece of content. The label
 * builds an editor matching its own font, colours and border, realigns it on resize, and uses a
 * flag set by typing to decide on Return whether it must notify the listeners itself. The viewport
 * puts its content inside a holder component; content must be set before its bounds, since bounds
 * given without content are ignored.
 */
#include "client/ui/kit/containers/KVEditableLabel.h"

#include "client/ui/kit/KVAppColours.h"

KVEditableLabel::KVEditableLabel (const juce::String& componentName, const juce::String& initialText)
    : juce::Label (componentName, initialText)
{
}

void KVEditableLabel::setIndents (juce::TextEditor& editor)
{
    const auto font = getLookAndFeel().getLabelFont (*this);
    // Centres the line vertically: a label 30 high with a font 16 high gets a top indent of 7.
    editor.setIndents (getBorderSize().getLeft(), (int) (((float) getHeight() - font.getHeight()) * 0.5f));
}

juce::TextEditor* KVEditableLabel::createEditorComponent()
{
    auto* editor = new juce::TextEditor (getName());
    editor->setWantsKeyboardFocus (true);
    editor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    copyAllExplicitColoursTo (*editor);
    setIndents (*editor);

    struct Mapping { int from, to; };
    // The label's editing colours have other ids than the editor's, so copying alone would not
    // apply them. One set neither on the label nor in its look is left as the editor has it.
    for (auto m : { Mapping { textWhenEditingColourId, juce::TextEditor::textColourId },
                    Mapping { backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId },
                    Mapping { outlineWhenEditingColourId, juce::TextEditor::outlineColourId } })
        if (isColourSpecified (m.from) || getLookAndFeel().isColourSpecified (m.from))
            editor->setColour (m.to, findColour (m.from));

    editor->setColour (juce::TextEditor::highlightColourId, KVAppColours::TextEditorHighlightColour);
    return editor;
}

void KVEditableLabel::resized()
{
    juce::Label::resized();
    // There is an editor only while the label is being edited.
    if (auto* editor = getCurrentTextEditor())
    {
        editor->grabKeyboardFocus();
        setIndents (*editor);
        editor->resized();
        editor->repaint();
    }
}

void KVEditableLabel::textEditorTextChanged (juce::TextEditor& editor)
{
    juce::Label::textEditorTextChanged (editor);
    textWasChanged = true;
}

void KVEditableLabel::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    juce::Label::textEditorReturnKeyPressed (editor);
    // Return tells the listeners once: the base label did when the text differs, else here.
    if (! textWasChanged)
        callChangeListeners();
    textWasChanged = false;
}

CustomViewPort::CustomViewPort (const juce::String& name) : juce::Viewport (name)
{
    holder = new juce::Component ("custom_view_port_blocker_component");
    // Passing true makes the viewport delete the holder, so the raw pointer must not be deleted
    // here.
    setViewedComponent (holder, true);
    addAndMakeVisible (holder);
}

void CustomViewPort::set_content_component (juce::Component* newContent)
{
    // Setting the same component again must not reach reset(), which would delete the object being
    // kept. Null drops the content and leaves the holder empty.
    if (newContent != content.get())
        content.reset (newContent);
    holder->removeAllChildren();
    if (content != nullptr)
        holder->addAndMakeVisible (*content);
}

void CustomViewPort::set_content_bounds (juce::Rectangle<int> bounds, bool fillWidth)
{
    if (content == nullptr)
        return;

    // The holder is at least as tall as the viewport. In one 300 by 200, content at 10, 10 and 400
    // high needs 410, so the width loses the scroll bar's thickness; with a bar of 8 the holder is
    // 292 wide and filled content 282.
    const int holderHeight = juce::jmax (getHeight(), bounds.getBottom());
    const int holderWidth = getWidth() - (getHeight() < holderHeight ? getScrollBarThickness() : 0);
    holder->setBounds (0, 0, holderWidth, holderHeight);
    content->setBounds (fillWidth ? bounds.withWidth (holderWidth - bounds.getX()) : bounds);
}

void CustomViewPort::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}
