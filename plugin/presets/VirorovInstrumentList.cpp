#include "plugin/presets/VirorovInstrumentList.h"

#include "plugin/virorov/processor/VirorovAudioProcessor.h"

namespace
{
    const juce::PluginDescription virorovDesc = KVVirorov::VirorovAudioProcessor::getPluginDescription();
}

const juce::PluginDescription* const VirorovInstrumentList::virorovDescr = &virorovDesc;
