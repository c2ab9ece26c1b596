#pragma once

#include "client/ui/kit/KVAppLookAndFeel.h"

/**
    The look of every KVIconedTextButton: a raised rounded face in the button's colour with the
    icon in a square at its left, split from the white caption by a thin line.
*/
class KVIconedTextButtonLookAndFeel : public KVAppLookAndFeel
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
};

/** A text button with an icon and a button colour, painted by its own skin. */
class KVIconedTextButton : public juce::TextButton
{
public:
    KVIconedTextButton (const juce::Image& icon, juce::String text, juce::Colour colour);
    ~KVIconedTextButton() override;

    void setImage (const juce::Image&);
    void setButtonColour (const juce::Colour&);
    const juce::Image& getImage() const { return icon; }
    bool hasIcon() const { return icon.isValid(); }

    void resized() override {}

private:
    juce::Image icon;
    KVIconedTextButtonLookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVIconedTextButton)
};
