// Effect-chain documents (".kgraph" channel presets from the library) as the host loads them
// into a chain: the built-in effects they name are created with the states they carry, and
// the chain is rewired and played for a block.

#include "FuzzSupport.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"
#include "plugin/host/PluginsManager.h"

#include <cstdlib>

namespace
{
    /** The plug-in manager with a home and settings folder of its own. */
    void createPluginManager()
    {
        static const bool created = []
        {
            const auto home = kvfuzz::scratchFolder().getChildFile ("home");
            home.getChildFile ("config").createDirectory();
            setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            setenv ("XDG_CONFIG_HOME", home.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
            return PluginsManager::getInstance() != nullptr;
        }();
        (void) created;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    kvfuzz::initialiseFramework();
    createPluginManager();

    const auto document = kvfuzz::writeScratchFile ("graph/Fuzz.kgraph", data, size);

    {
        juce::ValueTree chain (FX::Ids::fxChain);
        chain.setProperty (FX::Ids::outputGain, 1.0, nullptr);
        FX::appendEmptySlots (chain, 5);

        FilterGraph graph (chain, true);
        kvfuzz::runPendingMessages();

        if (graph.loadDocument (document).wasOk())
        {
            kvfuzz::runPendingMessages();

            if (graph.isReadyForProcessing())
            {
                graph.setPlayConfigDetails (2, 2, 48000.0, 256);
                graph.prepareToPlay (48000.0, 256);
                kvfuzz::runPendingMessages();
                juce::AudioBuffer<float> buffer (2, 256);
                buffer.clear();
                buffer.setSample (0, 0, 1.0f);
                juce::MidiBuffer midi;
                graph.processBlockThreadSafe (buffer, midi, false);
            }
        }
    }

    kvfuzz::runPendingMessages();
    return 0;
}
