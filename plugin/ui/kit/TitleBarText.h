#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A title bar's icon and the window's name in FFF68D3B, placed as
    AppLookAndFeel::titlePlacement says, the text set with the justification. Shared by the
    plug-in skins' title bars. */
void drawTitleWithIcon (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                        const juce::Image* icon, bool drawTitleTextOnLeft, juce::Justification);
