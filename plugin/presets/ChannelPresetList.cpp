#include "plugin/presets/ChannelPresetList.h"

ChannelPresetList::ChannelPresetList (FilterGraph* g)
    : graph (g)
{
}

ChannelPresetList::~ChannelPresetList() = default;

void ChannelPresetList::paint (juce::Graphics& g)
{
    g.fillAll (COLOUR_BACKGROUND);
}
