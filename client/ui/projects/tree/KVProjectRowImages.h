#pragma once

#include <juce_graphics/juce_graphics.h>

/** The small pictures of the project rows, the rights dialog and the invitation rows, drawn
    once per process. */
namespace KVProjectRowImages
{
    juce::Image folderClosed();          // 15 x 15
    juce::Image folderOpen();            // 15 x 15
    juce::Image favIcon();               // 16 x 16, the revision icon of a program without one
    juce::Image downloadIndicator();     // 12 x 12, the badge of a pending pull request
    juce::Image plus();                  // 7 x 18, the row menu's button
    juce::Image comment();               // 16 x 14, the workspace button
    juce::Image playSmall();             // 15 x 15
    juce::Image externalLink();          // 12 x 12
    juce::Image accept();                // 35 x 21
    juce::Image decline();               // 35 x 21
    juce::Image pending();               // 35 x 21
    juce::Image tick();                  // 10 x 10
    juce::Image search();                // 16 x 16
    juce::Image close();                 // 10 x 10
    juce::Image splitterDots();          // 4 x 20
}
