#include "plugin/presets/VirorovInstrumentList.h"

#include "plugin/virorov/VirorovDescription.h"

namespace
{
    const juce::PluginDescription virorovDesc = KVVirorov::getVirorovDescription();
}

const juce::PluginDescription* const VirorovInstrumentList::virorovDescr = &virorovDesc;
