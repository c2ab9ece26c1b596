/*
 * Offers the built-in effects and the sampler as a plug-in format. One table drives it: each entry
 * pairs a function that describes a plug-in with one that creates it, plus a flag for whether it
 * is listed. Creation and identifier checks search the whole table, while listing takes the
 * flagged entries, adds the plug-in manager's bundles, filters out instruments if asked and sorts
 * the result. The sampler is made through a factory that is set from outside, so until
 * setSamplerFactory has been called it can be listed but not created.
 */
#include "plugin/host/KorvanthellPluginFormat.h"

#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/HybridReverbProcessor.h"
#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "plugin/effects/analogue/AnalogueLpAudioProcessor.h"
#include "plugin/effects/pitch/PitchShifterAudioProcessor.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/virorov/VirorovDescription.h"

namespace
{
    // Holds the factory in a function-local static, so it exists on first use whatever the order
    // of static initialisation. It is returned by reference because setSamplerFactory assigns
    // through it.
    KorvanthellPluginFormat::Factory& samplerFactory()
    {
        static KorvanthellPluginFormat::Factory factory;
        return factory;
    }

    // The factory is read at each call, not when the table is built, so one set later still takes
    // effect. An empty factory gives null.
    std::unique_ptr<juce::AudioPluginInstance> createSampler()
    {
        const auto& factory = samplerFactory();
        return factory != nullptr ? factory() : nullptr;
    }

    // Returns a function that builds a new processor on each call. The arguments are captured by
    // value because the function outlives this call inside the static table.
    template <typename Processor, typename... Args>
    std::function<std::unique_ptr<juce::AudioPluginInstance>()> make (Args... args)
    {
        return [=] { return std::unique_ptr<juce::AudioPluginInstance> (std::make_unique<Processor> (args...)); };
    }
}

KorvanthellPluginFormat::KorvanthellPluginFormat (bool excludeInstrumentsFromLists)
    : excludeInstruments (excludeInstrumentsFromLists)
{
}

KorvanthellPluginFormat::~KorvanthellPluginFormat() = default;

juce::PluginDescription KorvanthellPluginFormat::getSamplerDescription()
{
    return KVVirorov::getVirorovDescription();
}

void KorvanthellPluginFormat::setSamplerFactory (Factory factory)
{
    samplerFactory() = std::move (factory);
}

// Built once, on first use. The last field decides only whether findAllTypesForFile offers the
// entry; createBuiltIn finds it either way.
const std::vector<KorvanthellPluginFormat::BuiltIn>& KorvanthellPluginFormat::getBuiltIns()
{
    // Matching order; the pitch shifter and the hybrid and convolution reverbs are made for saved chains that
    // name them but not offered.
    static const std::vector<BuiltIn> builtIns
    {
        { getSamplerDescription,                          createSampler,                     true },
        { DelayAudioProcessor::getPluginDescription,      make<DelayAudioProcessor> (2, 1.0f),       true },
        { ParametricEQ::getPluginDescription,             make<ParametricEQ>(),                      true },
        { PitchShifterAudioProcessor::getPluginDescription, make<PitchShifterAudioProcessor> (2),    false },
        { AnalogueLpAudioProcessor::getPluginDescription, make<AnalogueLpAudioProcessor> (2),        true },
        { ReverbAudioProcessor::getPluginDescription,     make<ReverbAudioProcessor>(),              true },
        { HybridReverbProcessor::getPluginDescription,    make<HybridReverbProcessor>(),             false },
        { ConvolutionReverbProcessor::getPluginDescription, make<ConvolutionReverbProcessor>(),      false },
    };

    return builtIns;
}

std::unique_ptr<juce::AudioPluginInstance> KorvanthellPluginFormat::createBuiltIn (const juce::PluginDescription& description,
                                                                                  double sampleRate, int blockSize)
{
    for (const auto& builtIn : getBuiltIns())
    {
        // isDuplicateOf compares the file or identifier and the unique id, not the display name,
        // so a saved description still matches after a plug-in is renamed.
        if (! description.isDuplicateOf (builtIn.describe()))
            continue;

        if (builtIn.create == nullptr)
            return nullptr;

        // The first match decides: if its creation fails, no later entry is tried.
        auto instance = builtIn.create();

        if (instance == nullptr)
            return nullptr;

        // The channel counts come from the caller's description, not from the table's. They must
        // be set before prepareToPlay, which may size buffers by them.
        instance->setPlayConfigDetails (description.numInputChannels, description.numOutputChannels,
                                        sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        return instance;
    }

    return nullptr;
}

// Calls the callback before returning, on the calling thread, with either an instance and an empty
// error or null and a message.
void KorvanthellPluginFormat::createPluginInstance (const juce::PluginDescription& description, double sampleRate,
                                                    int blockSize, PluginCreationCallback callback)
{
    if (auto instance = createBuiltIn (description, sampleRate, blockSize))
        callback (std::move (instance), {});
    else
        callback (nullptr, NEEDS_TRANS ("No built-in plug-in matches this description"));
}

// Checks unlisted entries too, so the identifiers of effects that are no longer offered are still
// recognised.
bool KorvanthellPluginFormat::fileMightContainThisPluginType (const juce::String& fileOrIdentifier)
{
    for (const auto& builtIn : getBuiltIns())
        if (builtIn.describe().fileOrIdentifier == fileOrIdentifier)
            return true;

    return false;
}

// Ignores the identifier and adds the full list each time. The array owns the descriptions added
// to it.
void KorvanthellPluginFormat::findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results,
                                                   const juce::String& /*fileOrIdentifier*/)
{
    for (const auto& builtIn : getBuiltIns())
        if (builtIn.listed)
            results.add (new juce::PluginDescription (builtIn.describe()));

    // The own effect bundles, when the manager exists (it is not created from here).
    if (auto* manager = PluginsManager::getInstanceWithoutCreating())
        manager->addQBXPluginsToList (results);

    // Runs after the bundles are added so that their instruments go too. Counting down keeps the
    // indexes still to be visited valid when an entry is removed.
    if (excludeInstruments)
        for (int i = results.size(); --i >= 0;)
            if (results.getUnchecked (i)->isInstrument)
                results.remove (i);

    // The second argument of sort keeps equal elements in their order, which the sorter's
    // keepOrder mode depends on.
    PluginSorter sorter;
    results.sort (sorter, true);
}

int KorvanthellPluginFormat::PluginSorter::compareElements (const juce::PluginDescription* a,
                                                            const juce::PluginDescription* b) const
{
    // With each pair reported as equal, the stable sort leaves the list in the order it was
    // collected.
    if (keepOrder)
        return 0;

    // Natural comparison orders numbers by value, so "Delay 2" comes before "Delay 10".
    return a->name.compareNatural (b->name);
}
