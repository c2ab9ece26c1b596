#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The four display faces of the effect panels, each under the name the panels ask for:
    "500" and "700" (a plain and a bold sans face), "Free Pixel" (a monospaced face) and
    "Wendy" (a narrow bold face). The glyphs are copied from free system faces (Liberation,
    DejaVu) into typefaces of our own names, so that fonts find them by exact name.

    Share one instance through juce::SharedResourcePointer; message thread only.
*/
class PanelTypefaces
{
public:
    PanelTypefaces();

    /** The face of that exact name (case-sensitive); null for any other name. */
    juce::Typeface::Ptr find (const juce::String& typefaceName) const;

    juce::Typeface::Ptr museoSans500, museoSans700, freePixel, wendy;

    /** A typeface called name holding the glyphs of a system face. */
    static juce::Typeface::Ptr makeFace (const juce::String& name, const juce::String& sourceFamily, bool bold);

private:
    JUCE_DECLARE_NON_COPYABLE (PanelTypefaces)
};
