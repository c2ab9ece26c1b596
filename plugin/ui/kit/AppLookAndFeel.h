#pragma once

#include "plugin/ui/kit/SkinMixIns.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The plug-in code's colour table, written into a skin. */
class ApplicationColours
{
public:
    static void setDefaultColours (juce::LookAndFeel& skin);
};

/**
    The plug-in code's root skin: a dark theme for alert boxes, window title bars and their
    buttons, window backgrounds, popup menus and the menu bar, text buttons, text editors and
    call-out boxes, with the combo-box and scroll-bar looks mixed in. One instance is shared by
    all plug-in instances of a process (through juce::SharedResourcePointer) and serves as the
    process-wide default; the other skins of the plug-in derive from it.

    Popup-menu items are drawn with a text justification of the skin's choice: centred text is
    fitted into the whole item, any other justification places it in the item's text area. A
    derived skin changes popupMenuItemJustification to change the alignment.
*/
class AppLookAndFeel : public virtual juce::LookAndFeel_V2,
                       public virtual ScrollBarLookAndFeel,
                       public virtual ComboBoxLookAndFeel
{
public:
    /** The family name of the skin's own display typeface. */
    static const char* const embeddedTypefaceName;

    AppLookAndFeel();
    ~AppLookAndFeel() override;

    /** Where a title goes in a title bar: x and width, for the title's text width (icon included). */
    static juce::Range<int> titlePlacement (int titleSpaceX, int titleSpaceW, int textW, int barWidth, bool onLeft);

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
    void fillResizableWindowBackground (juce::Graphics&, int w, int h, const juce::BorderSize<int>&, juce::ResizableWindow&) override;
    void drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&) override {}
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW, int titleBarH,
                                        juce::Button* minimiseButton, juce::Button* maximiseButton, juce::Button* closeButton,
                                        bool positionTitleBarButtonsOnLeft) override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawMenuBarBackground (juce::Graphics&, int, int, bool, juce::MenuBarComponent&) override {}
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawMenuBarItem (juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override  { return 0; }
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;

protected:
    juce::Justification popupMenuItemJustification { juce::Justification::centredLeft };

private:
    juce::Typeface::Ptr embeddedTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppLookAndFeel)
};
