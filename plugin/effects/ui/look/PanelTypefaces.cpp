/*
 * Builds four typefaces by copying glyphs from installed system fonts, then hands them out by
 * exact name. All the copying happens in the constructor, so find only compares names and returns
 * a shared, reference-counted pointer.
 */
#include "plugin/effects/ui/look/PanelTypefaces.h"

PanelTypefaces::PanelTypefaces()
    : museoSans500 (makeFace ("500", "Liberation Sans", false)),
      museoSans700 (makeFace ("700", "Liberation Sans", true)),
      freePixel (makeFace ("Free Pixel", "DejaVu Sans Mono", false)),
      wendy (makeFace ("Wendy", "Liberation Sans Narrow", true))
{
}

juce::Typeface::Ptr PanelTypefaces::find (const juce::String& name) const
{
    if (name == "Free Pixel")   return freePixel;
    if (name == "Wendy")        return wendy;
    if (name == "500")          return museoSans500;
    if (name == "700")          return museoSans700;
    return nullptr;
}

juce::Typeface::Ptr PanelTypefaces::makeFace (const juce::String& name, const juce::String& sourceFamily, bool bold)
{
    // The height of 10 is only needed to make a Font; the typeface's glyph outlines do not depend
    // on it.
    auto source = juce::Font (sourceFamily, 10.0f, bold ? juce::Font::bold : juce::Font::plain).getTypefacePtr();
    auto* face = new juce::CustomTypeface();
    // Without a source typeface the face still gets its name and an ascent of 0.8, but no glyphs,
    // so callers receive a non-null pointer either way.
    face->setCharacteristics (name, source != nullptr ? source->getAscent() : 0.8f, bold, false, ' ');

    if (source != nullptr)
    {
        // The third argument is a count, hence the + 1: 95 characters here and 96 below. The
        // control codes 127 to 159 between the ranges are left out.
        face->addGlyphsFromOtherTypeface (*source, 32, 126 - 32 + 1);      // ASCII
        face->addGlyphsFromOtherTypeface (*source, 160, 255 - 160 + 1);    // Latin-1
    }

    return juce::Typeface::Ptr (face);
}
