#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KVIntervalBar;
class KVPopupDialog;
class KVButtonedProgressBar;

/**
    The client's look: standard controls in the colours of the palette (KVAppColours), plus the
    drawing the framework has no slot for (avatars with a presence dot, the two-thumb range
    bar, the arrow popup's background) and the client's 15-point font.

    The application installs one instance as the default look; most skins of the client derive
    from it. Components that use its extra services cast their look to this class, so they must
    always be painted by it or by a class derived from it.
*/
class KVAppLookAndFeel : public juce::LookAndFeel_V3
{
public:
    KVAppLookAndFeel();
    ~KVAppLookAndFeel() override;

    bool areScrollbarButtonsVisible() override;
    int getDefaultScrollbarWidth() override;
    /** A caret that blinks only while its field has the keyboard focus (KVCaretComponent). */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;

    /** The round radio mark of size d at (1, 1), with a dot of `tickedColour` when ticked. */
    static void drawRadioMark (juce::Graphics&, float d, bool ticked, juce::Colour tickedColour);

    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height,
                          double progress, const juce::String& textToShow) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image& cachedImage) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;

    /** The thumb bar's track and progress inside margins of half the thumb's width. */
    virtual void drawButtonedProgressBar (juce::Graphics&, KVButtonedProgressBar&, int width, int height, double progress);

    /** The client's font: 15 points, plain, the framework's default sans-serif face. */
    const juce::Font& getFont() const { return font; }

    /** A round avatar of `size` centred in a square of `areaSize`, and optionally a presence
        dot with a 3-pixel ring at its lower right. Without an image the disc is plain. */
    void paintAvatarOnOff (juce::Graphics&, juce::Image* avatar, int size, int areaSize, int statusTop,
                           int statusSize, bool isOnline, bool showStatus);

    /** The range bar's track and chosen span; `flag` is not used. */
    void drawIntervalBar (juce::Graphics&, KVIntervalBar&, int width, int height, juce::int64 start,
                          juce::int64 end, juce::int64 minimum, juce::int64 maximum, bool flag);

    /** The arrow popup's body, outline and cached drop shadow. */
    void drawPopupDialogBackground (KVPopupDialog&, juce::Graphics&, const juce::Path& outline, juce::Image& cachedImage);

private:
    juce::Font font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVAppLookAndFeel)
};
