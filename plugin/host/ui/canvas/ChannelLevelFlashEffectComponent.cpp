/*
 * Polls a node's meters on a timer and turns them into one smoothed brightness. Each tick fetches
 * the node, picks or averages its meters by channel, maps the value with targetFor and moves the
 * level with nextLevel. Painting only reads that level.
 */
#include "plugin/host/ui/canvas/ChannelLevelFlashEffectComponent.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"
#include "plugin/host/MixerNodeProcessor.h"

#include <cmath>

ChannelLevelFlashEffectComponent::ChannelLevelFlashEffectComponent (NodeGetter nodeGetter)
    : getNode (std::move (nodeGetter))
{
    // Clicks must reach the component underneath, since this one may cover it.
    setInterceptsMouseClicks (false, false);
    startTimer (tickMilliseconds);
}

ChannelLevelFlashEffectComponent::~ChannelLevelFlashEffectComponent()
{
    stopTimer();
}

float ChannelLevelFlashEffectComponent::readMeter (const juce::AudioProcessorGraph::Node& node, const juce::Identifier& key)
{
    auto* processor = node.getProcessor();

    if (auto* wrapper = dynamic_cast<MixerNodeProcessor*> (processor))
        return (float) wrapper->getMeterValue (key);

    // The fixed nodes' meters and MIDI activity live in the graph that holds them.
    if (auto* io = dynamic_cast<juce::AudioProcessorGraph::AudioGraphIOProcessor*> (processor))
        if (auto* graph = dynamic_cast<FilterGraph*> (io->getParentGraph()))
            return (float) graph->getNodeMeterValue ((int) node.nodeID.uid, key);

    return 0.0f;
}

float ChannelLevelFlashEffectComponent::targetFor (float raw) noexcept
{
    const float v = juce::jlimit (0.0f, 1.0f, raw);
    // The offset makes quiet signals visible: 0.5 gives 0.23 + 0.492 * 0.5 = 0.476. Values up to
    // the threshold pass unchanged, so silence stays dark.
    return v > silenceThreshold ? minimumLevel + levelRange * v : v;
}

float ChannelLevelFlashEffectComponent::nextLevel (float current, float target) noexcept
{
    // From 0.722 towards 0, one tick gives 0.520 and the next 0.374.
    return current > target ? current - fallPerTick * (current - target) : target;
}

void ChannelLevelFlashEffectComponent::timerCallback()
{
    const auto* node = getNode != nullptr ? getNode() : nullptr;

    // A node that has gone freezes the flash at its last level.
    if (node == nullptr)
        return;

    float raw;

    // MIDI is on or off: only a reading of exactly 1 counts. The 0.23 chosen here still passes
    // through targetFor and ends as about 0.343.
    if (channel == midiChannel)
        raw = readMeter (*node, FX::Ids::meterLevel_L) == 1.0f ? minimumLevel : 0.0f;
    else if (channel == 0)
        raw = readMeter (*node, FX::Ids::meterLevel_L);
    else if (channel == 1)
        raw = readMeter (*node, FX::Ids::meterLevel_R);
    else
        raw = (readMeter (*node, FX::Ids::meterLevel_L) + readMeter (*node, FX::Ids::meterLevel_R)) * 0.5f;

    // A NaN from a misbehaving plug-in shows as silence.
    if (std::isnan (raw))
        raw = 0.0f;

    level = nextLevel (level, targetFor (raw));
    repaint();
}

void ChannelLevelFlashEffectComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::whitesmoke.withAlpha (level));
}
