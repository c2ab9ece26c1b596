#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The pictures of the sound-library header bar, its pickers and the share box, drawn once
    per process at the sizes the bar asks for and shared.
*/
namespace KVHeaderBarImages
{
    enum class Kind
    {
        create,         // a plus
        tag,            // a tag outline
        tagShape,       // a filled tag (reduced bar)
        heart,
        download,       // an arrow onto a tray
        options,        // three dots
        search,         // a magnifier
        searchIcon,     // a bolder magnifier (reduced bar)
        syncBlue,       // two turning arrows
        orangeX,        // an orange cross in a ring
        arrowRight,     // the arrow between the picker fields
        orangeSelect,   // the picker's tick
        back,           // the share box's back arrow
        shareBoxCc      // the licence mark under the licence text
    };

    /** The picture at the given size. */
    juce::Image get (Kind kind, int width, int height);
}
