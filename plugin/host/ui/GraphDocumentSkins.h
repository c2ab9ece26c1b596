#pragma once

// The three small skins of the host editor document's buttons: the CHANNEL header (a drop-down
// arrow and a search icon), the DEVICES and MIXER headers (the arrow), and the "Window" and
// "Options" pop-up buttons, whose rounded background the document paints itself.

#include <juce_gui_basics/juce_gui_basics.h>

class ChannelsHeaderButtonLookAndFeel : public juce::LookAndFeel_V2
{
public:
    ChannelsHeaderButtonLookAndFeel (const juce::Image& arrow, const juce::Image& icon);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;

protected:
    ChannelsHeaderButtonLookAndFeel (const juce::Image& arrow, const juce::Image& icon, int arrowX, juce::Colour text);

private:
    juce::Image arrow, icon;
    const int arrowX;
    const juce::Colour textColour;
};

class DevicesHeaderButtonLookAndFeel : public ChannelsHeaderButtonLookAndFeel
{
public:
    explicit DevicesHeaderButtonLookAndFeel (const juce::Image& arrow);
};

class PopupButtonLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
};

namespace GraphDocumentImages
{
    /** The white drop-down arrow of the headers, 8 x 5. */
    juce::Image presets_menu_dropdown_arrow_white_png();
    /** The white search icon of the CHANNEL header, 12 x 12. */
    juce::Image presets_search_icon_white_png();
}
