#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Drawing recipes that several skins share: the raised rounded shape of buttons and the text
    area of a text button's caption.
*/
namespace KVSkinDrawing
{
    /** The outline of a raised shape: a rounded box at (0.5, 0.5) of (width - 1, height - 1). */
    juce::Path raisedOutline (int width, int height, float radius);

    /** Fills `outline` with a vertical gradient of `base` and strokes its light top edge and its
        dark rim; nothing when the component is too small for a shape. */
    void drawRaisedShape (juce::Graphics&, const juce::Path& outline, juce::Colour base, int width, int height);

    /** The gradient, highlight and rim of a raised shape without the dark rim's colour choice:
        the highlight's alpha follows `base`, the rim is stroked in `rim`. */
    void strokeHighlight (juce::Graphics&, const juce::Path& outline, juce::Colour base, float height);

    /** The box a text button's caption is fitted into. `fontHeight` is the rounded height the
        indents are measured from; `iconWidth` is added to the left indent. */
    juce::Rectangle<int> captionArea (const juce::Button&, int fontHeight, int iconWidth = 0);

    /** min(4, 30 % of the height, rounded): the caption's top and bottom indent. */
    int captionYIndent (int height);
}
