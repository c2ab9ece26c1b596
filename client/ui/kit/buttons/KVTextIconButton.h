#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A borderless button: an optional icon above a one-line caption, dimmed while hovered and
    more while pressed.
*/
class KVTextIconButton : public juce::Button
{
public:
    KVTextIconButton (const juce::String& name, const juce::Image& icon, const juce::String& text, bool underlined);
    ~KVTextIconButton() override;

    void setText (const juce::String&);
    juce::String getText() const { return caption; }

    /** The caption's width in a plain 12-point font; callers size the button with it. */
    int getBestWidth() const;

    void setTextColour (const juce::Colour&);
    void setTextBold (bool);

    void resized() override {}
    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    juce::String caption;
    juce::Image icon;
    bool underlined;
    juce::Colour textColour;
    bool bold = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTextIconButton)
};
