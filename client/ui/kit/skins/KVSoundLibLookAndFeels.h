#pragma once

#include "client/ui/kit/skins/KVTabsLookAndFeel.h"

/**
    The sound-library family: square tick boxes without captions, flat text fields with lines
    at top and bottom, square combo boxes, and plain image buttons.
*/
class KVSoundLibLookAndFeel : public KVTabsLookAndFeel
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    /** The square white box with its outline, and the grey down triangle in the button area
        when `withTriangle`. */
    static void drawSquareBox (juce::Graphics&, int width, int height, int buttonX, int buttonY, int buttonW, int buttonH,
                               bool withTriangle);
};

/** Header bars of the sound library, the browse tab and the project list: white square menus
    hanging from their field, and tab-like image buttons again. */
class KVSoundLibHeaderBarLookAndFeel : public KVSoundLibLookAndFeel
{
public:
    KVSoundLibHeaderBarLookAndFeel() = default;
    ~KVSoundLibHeaderBarLookAndFeel() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;

    /** The shared skin of the project list's header bar, deleted at shutdown. Instances that
        components hold themselves (by value) are theirs alone: the framework's shutdown
        never deletes them. */
    static KVSoundLibHeaderBarLookAndFeel* getInstance();
};

/** The tag panel: rounded tag buttons with frames, and round radio marks. `reduced` is the
    status-bar popup's smaller variant with thick grey frames. */
class KVTagsPanelLookAndFeel : public KVSoundLibLookAndFeel
{
public:
    explicit KVTagsPanelLookAndFeel (bool reduced);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;

private:
    bool reduced;
};

/** The browse and project tabs and the conversation input: text fields without outline. */
class KVChatLookAndFeel : public KVTabsLookAndFeel
{
public:
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
};

namespace KVPopupItemDrawing
{
    /** The light menus' item: grey text with an 11-pixel margin for the tick, a light face
        while highlighted. `disabledLooksDim` keeps disabled items unlit and lighter. */
    void drawItem (juce::Graphics&, juce::LookAndFeel&, const juce::Font& tickFont, const juce::Rectangle<int>& area,
                   bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, const juce::String& text,
                   bool disabledLooksDim);
}
