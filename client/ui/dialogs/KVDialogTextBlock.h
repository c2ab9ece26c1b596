#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A block of text wrapped by words over as many lines as it needs (the dialogs' descriptions
    and the licence text); it reports the height the text takes at a width. */
class KVDialogTextBlock : public juce::Component
{
public:
    KVDialogTextBlock (const juce::String& componentId, const juce::String& text, juce::Colour colour);

    void setText (const juce::String& text);
    juce::String getText() const { return text; }
    void setFont (const juce::Font& f);

    /** The height of the text laid out at the width, whole pixels. */
    int getTextHeight (int width) const;

    void paint (juce::Graphics&) override;

private:
    juce::AttributedString attributed() const;

    juce::String text;
    juce::Colour colour;
    juce::Font font { 14.0f };
};
