#pragma once

#include "client/ui/kit/KVAppLookAndFeel.h"

/**
    Skins of text fields, combo-box popups and check boxes of the forms and the tag editor.
*/

/** The tag editor and its inner field: a white rounded field whose right corners are square
    while a drop-down button sits against it. */
class KVTagsTextEditLookAndFeel : public KVAppLookAndFeel
{
public:
    void setConnectedRight (bool connected) { connectedRight = connected; }

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    /** The same face and outline for the whole tag editor; its outline darkens while the
        editor or one of its children has the keyboard focus. */
    void drawTagsTextEditorBackground (juce::Graphics&, int width, int height, juce::Component& tagEditor);
    void drawTagsTextEditorOutline (juce::Graphics&, int width, int height, juce::Component& tagEditor);

private:
    juce::Path fieldShape (int width, int height) const;
    bool connectedRight = false;
};

/** The tag editor's drop-down button: only a small grey triangle. */
class KVComboBoxWithAutocompletionLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override {}
};

/** Combo-box lists of the forms: white, hanging from the box with rounded bottom corners. */
class KVComboBoxPopupLookAndFeel : public KVAppLookAndFeel
{
public:
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
};

/** The wizard's check boxes: a small rounded square, filled grey inside when ticked. */
class KVCheckBoxLookAndFeel : public KVAppLookAndFeel
{
public:
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;
};
