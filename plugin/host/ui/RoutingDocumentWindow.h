#pragma once

// The routing window: the desktop window in which the effects-chain host shows its editor
// document apart from the host's plug-in editor. The chain root's "editorVisible" is the
// window's visibility: the host editor toggles it, the graph shows and hides the window it
// owns, and the close button only clears the flag.

#include "plugin/ui/kit/AppLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class RoutingDocumentWindowLookAndFeel : public AppLookAndFeel
{
public:
    static inline const juce::Colour COLOUR_TITLE_BAR  { 55, 58, 60 };
    static inline const juce::Colour COLOUR_TITLE_TEXT { 246, 141, 59 };

    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;

    /** Where the title (icon and text) goes: its x and width in the bar. */
    static juce::Range<int> titleSpan (int w, int textWidth, int iconWidth, int titleSpaceX, int titleSpaceW, bool onLeft);
};

class RoutingDocumentWindow : public juce::DocumentWindow
{
public:
    RoutingDocumentWindow (const juce::String& title, juce::ValueTree chainTree);
    ~RoutingDocumentWindow() override;

    void closeButtonPressed() override;

private:
    RoutingDocumentWindowLookAndFeel skin;
    juce::ValueTree chainTree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingDocumentWindow)
};
