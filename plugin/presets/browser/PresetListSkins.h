#pragma once

// The skins of the preset browser panel.

#include "plugin/ui/kit/AppLookAndFeel.h"
#include "plugin/ui/kit/SkinMixIns.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Scroll bars 14 wide without arrows: a dark track and a rounded grey thumb. */
class PresetListScrollBarLookAndFeel : public juce::LookAndFeel_V3
{
public:
    int getDefaultScrollbarWidth() override                 { return 14; }
    bool areScrollbarButtonsVisible() override              { return false; }
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
};

/** The TAGS and PRESETS buttons: a dark gradient when on, light grey when off. */
class TagPresetsButtonsLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
};

/** The application skin with centred popup-menu items (the sub-bank menu). */
class CenteredPopupMenuLookAndFeel : public AppLookAndFeel
{
public:
    CenteredPopupMenuLookAndFeel();
    /** One instance for the process, made on first use. */
    static CenteredPopupMenuLookAndFeel& getInstance();
};

/** The panel's skin: image buttons that show their text instead of the image when they have one. */
class PresetsListLookAndFeel : public virtual juce::LookAndFeel_V2,
                               public ScrollBarLookAndFeel,
                               public ComboBoxLookAndFeel
{
public:
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;
};
