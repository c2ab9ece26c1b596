#include "plugin/presets/VirorovInstrumentList.h"

#include "plugin/virorov/VirorovDescription.h"

namespace
{
    const juce::PluginDescription virorovDesc = KVVirorov::getVirorovDescription();
}

const juce::PluginDescription* const VirorovInstrumentList::virorovDescr = &virorovDesc;

VirorovInstrumentList::VirorovInstrumentList (juce::AudioProcessor* p) : processor (p)
{
    setWantsKeyboardFocus (true);
}

void VirorovInstrumentList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (40, 40, 40));
    g.setColour (juce::Colour (58, 58, 58));
    g.drawRect (getLocalBounds(), 1);
    g.setColour (juce::Colour (193, 199, 203));
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    g.drawText ("INSTRUMENTS", getLocalBounds().removeFromTop (30), juce::Justification::centred, false);
}
