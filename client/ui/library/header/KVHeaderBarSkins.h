#pragma once

#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVCaretComponent.h"

/** The reduced header bar's search field: no background and no frame, so the rounded grey
    face the bar paints behind it shows through. */
class SearchTextEditorLookAndFeel : public juce::LookAndFeel_V3
{
public:
    ~SearchTextEditorLookAndFeel() override = default;

    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override { return new KVCaretComponent (keyFocusOwner); }

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override {}
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override {}

    /** The one instance every reduced bar shares; lives until the program ends. */
    static SearchTextEditorLookAndFeel& shared();
};

/** The picker fields of the reduced header bar: a light grey 2 px frame around a white face,
    light grey while the field itself has the keyboard focus. */
class TextEditorLookAndFeel : public juce::LookAndFeel_V3
{
public:
    ~TextEditorLookAndFeel() override = default;

    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override { return new KVCaretComponent (keyFocusOwner); }

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    static TextEditorLookAndFeel& shared();
};

/**
    The picker popups: item texts centred over the whole item, a light grey face, no window
    shadow of the system's, and a soft shadow of our own along the top and bottom edges that
    the scroll arrows do not cover.
*/
class CenteredPopupMenuLookAndFeel : public KVAppLookAndFeel
{
public:
    CenteredPopupMenuLookAndFeel();
    ~CenteredPopupMenuLookAndFeel() override = default;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuUpDownArrow (juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    int getMenuWindowFlags() override { return 0; }

    /** The shared skins of the main-type picker and of the tag pickers. */
    static CenteredPopupMenuLookAndFeel& forMainPicker();
    static CenteredPopupMenuLookAndFeel& forTagPickers();

    juce::Justification justification { juce::Justification::centred };

private:
    void drawEdgeShadows (juce::Graphics&, std::initializer_list<float> edgeYs, int width);
};
