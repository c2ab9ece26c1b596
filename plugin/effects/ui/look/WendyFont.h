#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Fonts of any height in the "Wendy" display face. Message thread only. */
class WendyFont
{
public:
    /** A font of that height whose typeface is the "Wendy" face. The face is shared while a
        panel holds it; callers that paint often keep the font they got. */
    static juce::Font getFont (float height);
};
