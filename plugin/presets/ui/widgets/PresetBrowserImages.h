#pragma once

// The small pictures of the preset browser's panel, player and rows, drawn in code: play,
// pause, volume, close, the seek thumb, the search glass, the activity indicator, and the
// panel's more, tag and fork icons, logo and empty-list icon.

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
    /** The sort/filter button's three dots, 24 x 12. */
    juce::Image moreIcon();
    /** The tag-panel toggle's tag, 15 x 15. */
    juce::Image tagIcon();
    /** The plug-in button's fork, 15 x 15. */
    juce::Image forkIcon();
    /** The sampler list's header logo, 31 x 31. */
    juce::Image logo();
    /** The placeholder's icon, 48 x 48. */
    juce::Image emptyScreenIcon();
}
