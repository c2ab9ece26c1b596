#include "client/ui/library/header/KVHeaderBarSkins.h"

namespace
{
    // The bar's light grey (the header bar's GRAY_COLOUR).
    const juce::Colour lightGrey (235, 238, 240);

    // The skins are shared by every bar and picker and live until the program ends, like the
    // framework's default look: no component owns them, so none may delete them.
    template <typename Skin>
    Skin& leaked()
    {
        static Skin* skin = new Skin();
        return *skin;
    }
}

SearchTextEditorLookAndFeel& SearchTextEditorLookAndFeel::shared()  { return leaked<SearchTextEditorLookAndFeel>(); }
TextEditorLookAndFeel& TextEditorLookAndFeel::shared()              { return leaked<TextEditorLookAndFeel>(); }

void TextEditorLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Focus in an inner component of the field does not count, only the field's own.
    g.setColour (editor.hasKeyboardFocus (false) ? lightGrey : juce::Colours::white);
    g.fillRect (0, 0, width, height);
}

void TextEditorLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (lightGrey);
    g.drawRect (0, 0, width, height, 2);
}

CenteredPopupMenuLookAndFeel::CenteredPopupMenuLookAndFeel()
{
    setColour (juce::PopupMenu::backgroundColourId, lightGrey);
    setColour (juce::PopupMenu::textColourId, juce::Colours::black);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::white);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::black);
}

CenteredPopupMenuLookAndFeel& CenteredPopupMenuLookAndFeel::forMainPicker()  { return leaked<CenteredPopupMenuLookAndFeel>(); }

CenteredPopupMenuLookAndFeel& CenteredPopupMenuLookAndFeel::forTagPickers()
{
    // A second instance: the two pickers keep their own skins.
    static auto* skin = new CenteredPopupMenuLookAndFeel();
    return *skin;
}

void CenteredPopupMenuLookAndFeel::drawEdgeShadows (juce::Graphics& g, std::initializer_list<float> edgeYs, int width)
{
    // 4 px segments along the edges, shadowed softly to both sides.
    juce::Path edges;
    for (auto y : edgeYs)
        edges.addLineSegment ({ 0.0f, y, (float) width, y }, 4.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.4f), 17, {}).drawForPath (g, edges);
}

void CenteredPopupMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    g.fillRect (0, 0, width, height);
    drawEdgeShadows (g, { (float) height, 0.0f }, width);
}

void CenteredPopupMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                                     bool hasSubMenu, const juce::String& text,
                                                     const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                                     const juce::Colour* textColour)
{
    const bool centred = justification == juce::Justification::centred;

    // The framework's item (highlight, icon or tick column, arrow, shortcut); the text is
    // drawn here over the whole item when it is centred.
    juce::LookAndFeel_V2::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu,
                                             centred ? juce::String() : text, shortcutKeyText, icon, textColour);

    if (isSeparator || ! centred)
        return;

    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    if (isHighlighted)
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    if (! isActive)
        colour = colour.withMultipliedAlpha (0.3f);

    auto font = getPopupMenuFont();
    font.setHeight (juce::jmin (font.getHeight(), (float) area.getHeight() / 1.3f));

    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text, area, juce::Justification::centred, 1);
}

void CenteredPopupMenuLookAndFeel::drawPopupMenuUpDownArrow (juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    juce::LookAndFeel_V2::drawPopupMenuUpDownArrow (g, width, height, isScrollUpArrow);

    // The arrow's fade covers the menu's edge: restore it with its shadow.
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    if (isScrollUpArrow)
    {
        g.fillRect (0, 0, width, 4);
        drawEdgeShadows (g, { 0.0f }, width);
    }
    else
    {
        g.fillRect (0, height - 2, width, 2);
        drawEdgeShadows (g, { (float) height }, width);
    }
}
