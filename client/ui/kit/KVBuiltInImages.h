#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Small pictures the client draws for itself: the default icon of a task row and the cross of
    the task indicator's cancel button. Each is made once per process and shared.
*/
namespace KVBuiltInImages
{
    /** 17 x 17: an archive with a zipper, the icon of a task that brings none of its own. */
    juce::Image taskIcon();

    /** 14 x 14: a dark cross on a light disc. */
    juce::Image cancelCross();
}
