/*
 * Dresses the base preset list in a shared skin and its own background.
 */
#include "plugin/presets/ChannelPresetList.h"

ChannelPresetList::ChannelPresetList (FilterGraph* graph)
    : PresetList (nullptr, true, PresetsTracker::channelPresets)
{
    setLookAndFeel (&panelSkin.get());
    filterGraph = graph;
    searchField->setBorder (juce::BorderSize<int> (0));
}

ChannelPresetList::~ChannelPresetList()
{
    // The skin member is destroyed before the base component, which must not keep pointing at it.
    setLookAndFeel (nullptr);
}

void ChannelPresetList::paint (juce::Graphics& g)
{
    g.fillAll (COLOUR_BACKGROUND);
    PresetList::paint (g);
}
