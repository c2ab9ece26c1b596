#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Small pictures the client draws for itself: the default icon of a task row, the cross of
    the task indicator's cancel button and the thumbs of sliders. Each is made once per
    process and shared.
*/
namespace KVBuiltInImages
{
    /** 17 x 17: an archive with a zipper, the icon of a task that brings none of its own. */
    juce::Image taskIcon();

    /** 14 x 14: a dark cross on a light disc. */
    juce::Image cancelCross();

    /** The grip of sliders and range bars (15 x 18), or the thin position mark of the
        player's seek bar (3 x 13). */
    juce::Image sliderThumb (bool playerMark);
}
