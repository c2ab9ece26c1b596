#pragma once

// The column of channel presets (effect-chain presets) beside the routing canvas of the host
// editor document, bound to the graph that the document shows: choosing a preset loads it into
// that graph. For now the column is its background and its place in the document; the preset
// browser it shows grows into it.

#include <juce_gui_basics/juce_gui_basics.h>

class FilterGraph;

class ChannelPresetList : public juce::Component
{
public:
    static inline const juce::Colour COLOUR_BACKGROUND { 33, 33, 33 };

    explicit ChannelPresetList (FilterGraph* graph);
    ~ChannelPresetList() override;

    FilterGraph* getFilterGraph() const noexcept    { return graph; }

    void paint (juce::Graphics&) override;

private:
    FilterGraph* graph;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelPresetList)
};
