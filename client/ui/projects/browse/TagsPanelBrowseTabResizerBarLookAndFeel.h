#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The skin of the browse tab's resizer bar: it draws nothing, so the bar is invisible. One
    instance per process, made on first use. */
class TagsPanelBrowseTabResizerBarLookAndFeel : public juce::LookAndFeel_V2,
                                                private juce::DeletedAtShutdown
{
public:
    TagsPanelBrowseTabResizerBarLookAndFeel() = default;
    ~TagsPanelBrowseTabResizerBarLookAndFeel() override;

    void drawStretchableLayoutResizerBar (juce::Graphics&, int, int, bool, bool, bool) override {}

    JUCE_DECLARE_SINGLETON (TagsPanelBrowseTabResizerBarLookAndFeel, false)
};
