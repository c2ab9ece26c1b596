#include "plugin/host/MixerNodeProcessor.h"

#include "plugin/host/FXTree.h"

#include <cmath>
#include <utility>

using Graph = juce::AudioProcessorGraph;

MixerNodeProcessor::MixerNodeProcessor (std::unique_ptr<juce::AudioProcessor> pluginToWrap, bool withMixer)
    : AudioProcessor (mirrorBuses (*pluginToWrap)),
      plugin (std::move (pluginToWrap)),
      builtIn (dynamic_cast<BuiltInEffect*> (plugin.get())),
      mixerEnabled (withMixer)
{
    setLatencySamples (plugin->getLatencySamples());
}

MixerNodeProcessor::~MixerNodeProcessor() = default;

juce::AudioProcessor::BusesProperties MixerNodeProcessor::mirrorBuses (const juce::AudioProcessor& p)
{
    BusesProperties props;

    for (const bool isInput : { true, false })
    {
        for (int i = 0; i < p.getBusCount (isInput); ++i)
        {
            const auto* bus = p.getBus (isInput, i);
            const auto layout = bus->isEnabled() ? bus->getCurrentLayout() : bus->getDefaultLayout();
            props.addBus (isInput, bus->getName(), layout, bus->isEnabled());
        }
    }

    return props;
}

Graph::Node::Ptr MixerNodeProcessor::addNode (Graph& graph, std::unique_ptr<juce::AudioProcessor> processor,
                                              Graph::NodeID nodeId, bool withMixer)
{
    if (processor == nullptr)
        return {};

    // The graph recognises its input and output processors by type, so they stay unwrapped.
    if (dynamic_cast<Graph::AudioGraphIOProcessor*> (processor.get()) == nullptr)
        processor = std::make_unique<MixerNodeProcessor> (std::move (processor), withMixer);

    if (nodeId != Graph::NodeID() && graph.getNodeForId (nodeId) != nullptr)
        graph.removeNode (nodeId);

    return graph.addNode (std::move (processor), nodeId);
}

MixerNodeProcessor* MixerNodeProcessor::forNode (const Graph::Node* node)
{
    return node != nullptr ? dynamic_cast<MixerNodeProcessor*> (node->getProcessor()) : nullptr;
}

juce::AudioProcessor* MixerNodeProcessor::getPluginProcessor (juce::AudioProcessor* nodeProcessor)
{
    if (auto* wrapper = dynamic_cast<MixerNodeProcessor*> (nodeProcessor))
        return &wrapper->getWrappedProcessor();

    return nodeProcessor;
}

double MixerNodeProcessor::getMeterValue (const juce::Identifier& key) const noexcept
{
    if (key == FX::Ids::meterLevel_L) return mixer.getMeterLevel (0);
    if (key == FX::Ids::meterLevel_R) return mixer.getMeterLevel (1);
    return 0.0;
}

void MixerNodeProcessor::prepareToPlay (double sampleRate, int blockSize)
{
    plugin->setProcessingPrecision (singlePrecision);
    plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
    setLatencySamples (plugin->getLatencySamples());
    mixer.prepare (sampleRate);
    this->sampleRate = sampleRate;
    quietSamples = 0;
}

void MixerNodeProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    AudioProcessor::setNonRealtime (isNonRealtime);
    plugin->setNonRealtime (isNonRealtime);
}

void MixerNodeProcessor::setPlayHead (juce::AudioPlayHead* playHead)
{
    AudioProcessor::setPlayHead (playHead);
    plugin->setPlayHead (playHead);
}

void MixerNodeProcessor::passThrough (juce::AudioBuffer<float>& buffer) const
{
    // The block goes on as it came; outputs that have no input of their own carry silence.
    for (int ch = getMainBusNumInputChannels(); ch < buffer.getNumChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void MixerNodeProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The plug-in's own callback lock, as a host holds it around a block. Its owner holds it
    // while the plug-in's state is saved or loaded, which can take long: the audio thread does
    // not wait for it, the block passes through unchanged instead.
    const juce::ScopedTryLock sl (plugin->getCallbackLock());

    if (! sl.isLocked())
    {
        passThrough (buffer);
        return;
    }

    if (plugin->isSuspended())
    {
        plugin->processBlockBypassed (buffer, midi);
        return;
    }

    const bool unwired = builtIn != nullptr && isUnused();

    if (builtIn != nullptr)
    {
        // Nobody takes the output: the graph reads silence out of the node, as the plug-in
        // would give from the silence the graph hands an unwired node. An echo or a tail that
        // still sounds is run out first, so that a chain that comes back soon hears it.
        const auto memory = (int64_t) std::ceil (juce::jmax (0.0, builtIn->getMemorySeconds()) * sampleRate);
        const bool tailsDied = quietSamples >= juce::jmax ((int64_t) buffer.getNumSamples(), memory);

        if (! unwired)
            quietSamples = 0;

        if (unwired && tailsDied && builtIn->skipBlock (buffer.getNumSamples()))
        {
            skipping = true;
            buffer.clear();

            // The node's gain and pan glide on (and its meters fall) as before.
            if (mixerEnabled)
                mixer.process (buffer, true);

            return;
        }

        if (std::exchange (skipping, false))
            builtIn->wakeFromSkip();
    }

    plugin->processBlock (buffer, midi);

    // Below -120 dBFS on every channel counts as silent.
    if (unwired)
    {
        bool quiet = true;
        for (int c = 0; c < buffer.getNumChannels() && quiet; ++c)
            quiet = buffer.getMagnitude (c, 0, buffer.getNumSamples()) <= 1.0e-6f;
        quietSamples = quiet ? quietSamples + buffer.getNumSamples() : 0;
    }

    if (mixerEnabled)
        mixer.process (buffer, true);
}

void MixerNodeProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedTryLock sl (plugin->getCallbackLock());

    if (sl.isLocked())
        plugin->processBlockBypassed (buffer, midi);
    else
        passThrough (buffer);
}

bool MixerNodeProcessor::canApplyBusesLayout (const BusesLayout& layouts) const
{
    return plugin->checkBusesLayoutSupported (layouts);
}

bool MixerNodeProcessor::applyBusLayouts (const BusesLayout& layouts)
{
    // The wrapper's buses always mirror the plug-in's, so the graph's buffers fit both.
    if (! plugin->setBusesLayout (layouts))
        return false;

    return AudioProcessor::applyBusLayouts (plugin->getBusesLayout());
}
