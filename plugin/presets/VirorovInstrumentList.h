#pragma once

// The browser of sampler instruments in the sampler's editor. So far it holds the sampler's
// plug-in description, which every instrument record names as its required plug-in.

#include <juce_audio_processors/juce_audio_processors.h>

class VirorovInstrumentList
{
public:
    /** The sampler's description, filled once at start-up. */
    static const juce::PluginDescription* const virorovDescr;
};
