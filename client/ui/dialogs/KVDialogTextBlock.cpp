/*
 * Measures and paints the text from the same attributed string, laid out afresh each time, so the
 * height reported for a width matches what is drawn at that width.
 */
#include "client/ui/dialogs/KVDialogTextBlock.h"

KVDialogTextBlock::KVDialogTextBlock (const juce::String& componentId, const juce::String& t, juce::Colour c)
    : text (t), colour (c)
{
    setComponentID (componentId);
    setName (componentId);
    // Presses fall through to the component behind, so a movable dialog can also be dragged by its
    // description.
    setInterceptsMouseClicks (false, false);
}

void KVDialogTextBlock::setText (const juce::String& t)
{
    text = t;
    repaint();
}

void KVDialogTextBlock::setFont (const juce::Font& f)
{
    font = f;
    repaint();
}

juce::AttributedString KVDialogTextBlock::attributed() const
{
    juce::AttributedString s;
    s.append (text, font, colour);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setJustification (juce::Justification::topLeft);
    return s;
}

int KVDialogTextBlock::getTextHeight (int width) const
{
    juce::TextLayout layout;
    layout.createLayout (attributed(), (float) juce::jmax (1, width));
    // Rounded up, so a height of 33.2 gives 34 and the last line is not cut off.
    return (int) std::ceil (layout.getHeight());
}

void KVDialogTextBlock::paint (juce::Graphics& g)
{
    juce::TextLayout layout;
    layout.createLayout (attributed(), (float) juce::jmax (1, getWidth()));
    layout.draw (g, getLocalBounds().toFloat());
}
