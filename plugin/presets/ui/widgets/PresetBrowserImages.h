#pragma once

// The small pictures of the preset browser's player and rows, drawn once in code: play,
// pause, volume, close, the seek thumb, the search glass and the activity indicator.

#include <juce_graphics/juce_graphics.h>

namespace PresetBrowserImages
{
    juce::Image play();
    juce::Image pause();
    juce::Image volumeFull();
    juce::Image closeButton();
    juce::Image sliderThumb();
    juce::Image activityIndicator();
    /** The search glass, 12 x 12. */
    juce::Image searchGlass();
}
