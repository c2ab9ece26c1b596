#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The framework's skin with a small button font, for the short labels of the reverb panels'
    narrow buttons ("Sync", "Trip", "EQ"). */
class SmallTextButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit SmallTextButtonLookAndFeel (float fontHeight = 11.0f) : height (fontHeight) {}

    juce::Font getTextButtonFont (juce::TextButton&, int) override     { return juce::Font (height); }

private:
    float height;
};
