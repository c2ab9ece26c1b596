#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "< Back" button of the side menus: text only, with a light face while hovered or
    pressed. One shared instance, deleted at shutdown.
*/
class KVBackButtonLookAndFeel : public juce::LookAndFeel_V2,
                                private juce::DeletedAtShutdown
{
public:
    KVBackButtonLookAndFeel() = default;
    ~KVBackButtonLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;

    /** getInstance(): the shared skin, made on first use under the singleton's lock. */
    JUCE_DECLARE_SINGLETON (KVBackButtonLookAndFeel, false)
};
