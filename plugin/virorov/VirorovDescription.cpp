/*
 * Builds the fixed record that identifies the sampler as a built-in instrument, filling a new
 * description on each call, so a caller may change its result without affecting others.
 */
#include "plugin/virorov/VirorovDescription.h"

namespace KVVirorov
{
    juce::PluginDescription getVirorovDescription()
    {
        juce::PluginDescription d;
        d.name = "Lumri Virorov";
        d.descriptiveName = "Standard Korvanthell Virorov Instrument";
        d.fileOrIdentifier = "IntVirorov";
        d.uniqueId = 0;
        d.pluginFormatName = "BuiltIn";
        d.category = "Instrument";
        d.manufacturerName = "Korvanthell";
        d.version = "V1";
        d.numInputChannels = 0;
        d.numOutputChannels = 2;
        d.isInstrument = true;
        return d;
    }
}
