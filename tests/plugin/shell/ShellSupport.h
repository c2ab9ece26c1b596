#pragma once

// What the shell's tests share: a plug-in instance made as the format wrappers make it, and a
// saved state that names an instrument file, as a host project holds it.

#include "plugin/shell/SinglePluginInstanceWithClientIntegration.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"
#include "support/plugin/ProcessorFixture.h"

#include <memory>

namespace shell
{
    /** A new plug-in processor from the plug-in's entry. */
    inline std::unique_ptr<LumriVirorovProcessor> makeShell()
    {
        return std::unique_ptr<LumriVirorovProcessor> (dynamic_cast<LumriVirorovProcessor*> (createLumriVirorovProcessor()));
    }

    /** The sampler's saved state naming only the instrument file (and its library id). */
    inline juce::MemoryBlock stateNaming (const juce::File& instrument, int id = 0)
    {
        juce::XmlElement root (KVVirorov::VirorovAudioProcessor::getStateHeader());
        auto* file = root.createNewChildElement ("file");
        file->setAttribute ("soundfilePath", instrument.getFullPathName());
        file->setAttribute ("soundfileId", id);

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (root, block);
        return block;
    }
}
