#pragma once

// The browser of channel presets (effect-chain presets) beside the routing canvas of the host
// editor document, bound to the graph that the document shows: clicking a row loads the preset
// into that graph.

#include "plugin/presets/browser/PresetList.h"

class FilterGraph;

class ChannelPresetList : public PresetList
{
public:
    static inline const juce::Colour COLOUR_BACKGROUND { 33, 33, 33 };

    explicit ChannelPresetList (FilterGraph* graph);
    ~ChannelPresetList() override;

    void paint (juce::Graphics&) override;

private:
    juce::SharedResourcePointer<PresetsListLookAndFeel> panelSkin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelPresetList)
};
