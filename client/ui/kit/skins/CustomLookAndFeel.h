#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Dark fixed-size tabs whose faces show the icon of the client's area named by the tab (a
    small caption for other names), and toggle buttons drawn as a bare tick box: grey when
    off, blue when on. Base of the icon buttons' own skins and the bubble menu's look.
*/
class CustomLookAndFeel : public juce::LookAndFeel_V3
{
public:
    CustomLookAndFeel() = default;
    ~CustomLookAndFeel() override = default;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabbedButtonBarBackground (juce::TabbedButtonBar&, juce::Graphics&) override;

    bool drawTabButtonIcon (juce::TabBarButton&, juce::Graphics&, juce::Rectangle<int> area);
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown, juce::Colour faceColour,
                            juce::TabbedButtonBar::Orientation);
    void createTabTextLayout (const juce::TabBarButton&, float length, float depth, juce::Colour, juce::TextLayout&);
    juce::Image getTabButtonIconByName (juce::String name);

    /** A tab's painted size. */
    static constexpr int tabWidth = 61, tabHeight = 63;
};
