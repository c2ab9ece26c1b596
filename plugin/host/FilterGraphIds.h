#pragma once

// Node properties of the effect-chain graph beside those of the chain tree (FX::Ids), and the
// names of its saved document ("FILTERGRAPH").

#include <juce_core/juce_core.h>

namespace GraphIds
{
    // Node properties.
    inline const juce::Identifier dstChannelLeft     { "dstChannelLeft" };   // default input of the next node for output 0
    inline const juce::Identifier dstChannelRight    { "dstChannelRight" };  // ... for every other output
    inline const juce::Identifier latency            { "latency" };
    inline const juce::Identifier pluginFormat       { "pluginFormat" };
    inline const juce::Identifier pluginManufacturer { "pluginManufacturer" };
    inline const juce::Identifier pluginName         { "pluginName" };

    // The document.
    inline const juce::Identifier filterGraph        { "FILTERGRAPH" };
    inline const juce::Identifier view               { "VIEW" };
    inline const juce::Identifier connection         { "CONNECTION" };
    inline const juce::Identifier filter             { "FILTER" };
    inline const juce::Identifier zoom               { "zoom" };
    inline const juce::Identifier srcFilter          { "srcFilter" };
    inline const juce::Identifier srcChannel         { "srcChannel" };
    inline const juce::Identifier dstFilter          { "dstFilter" };
    inline const juce::Identifier dstChannel         { "dstChannel" };
    inline const juce::Identifier filterID           { "filterID" };
    inline const juce::Identifier slotID             { "slotID" };
    inline const juce::Identifier midiLearn          { "MidiLearn" };
    inline const juce::Identifier learnParam         { "LearnParam" };
    inline const juce::Identifier ccParam            { "CCParam" };
    inline const juce::Identifier state              { "STATE" };

    inline const juce::String presetExtension        { ".kgraph" };
}
