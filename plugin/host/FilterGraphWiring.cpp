// The chain's wiring: audio from the input node through every occupied slot in chain order to
// the output node, MIDI from the MIDI input (or the last slot that makes MIDI) into every slot
// that takes it and on to the MIDI output. Routings drawn by the user are remembered and put
// back by every rebuild, and moved along when the slots are reordered.

#include "plugin/host/FilterGraph.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraphIds.h"
#include "plugin/host/MixerNodeProcessor.h"

#include <algorithm>

using Graph = juce::AudioProcessorGraph;

namespace
{
    Graph::Connection makeConnection (juce::uint32 source, int sourceChannel, juce::uint32 destination, int destinationChannel)
    {
        return { { Graph::NodeID (source), sourceChannel }, { Graph::NodeID (destination), destinationChannel } };
    }
}

std::vector<juce::ValueTree> FilterGraph::getSlots() const
{
    std::vector<juce::ValueTree> slots;

    for (const auto& slot : chainTree)
        slots.push_back (slot);

    return slots;
}

std::vector<int> FilterGraph::filtersOrderOf (const std::vector<juce::ValueTree>& slots) const
{
    std::vector<int> order { (int) audioInputNodeId };

    for (const auto& slot : slots)
    {
        const int nodeId = slot.getProperty (FX::Ids::uid, -1);

        if (isOccupied (slot) && isSlotNodeId (nodeId) && getNodeForId (Graph::NodeID ((juce::uint32) nodeId)) != nullptr)
            order.push_back (nodeId);
    }

    order.push_back ((int) audioOutputNodeId);
    return order;
}

void FilterGraph::getFiltersOrder (std::vector<int>& order) const
{
    order = filtersOrderOf (getSlots());
}

void FilterGraph::replaceConnection (const Connection& connection, bool add)
{
    removeConnection (connection);

    if (add)
        addConnection (connection);
}

void FilterGraph::rebuildAllConnections()
{
    wireChain (getSlots());

    if (routingCanvas != nullptr)
        routingCanvas->updateComponents();
}

void FilterGraph::wireChain (const std::vector<juce::ValueTree>& slots)
{
    const juce::ScopedLock sl (getCallbackLock());

    filtersOrder = filtersOrderOf (slots);

    const int numNodes = getNumNodes();

    if (numNodes < 4)
        return;

    if (numNodes == 4)
        if (auto* input = getNodeForId (Graph::NodeID (audioInputNodeId)))
        {
            input->properties.set (GraphIds::dstChannelLeft, 0);
            input->properties.set (GraphIds::dstChannelRight, 1);
        }

    // Every slot node loses its links; the fixed nodes keep theirs. (Slot ids are not bounded
    // by the node count: a slot appended or renumbered can carry a higher id.)
    std::vector<Graph::NodeID> slotNodes;

    for (auto* node : getNodes())
        if (! isSpecialFilter (node->nodeID.uid))
            slotNodes.push_back (node->nodeID);

    for (auto id : slotNodes)
        disconnectNode (id);

    for (int channel = 0; channel < 2; ++channel)
        removeConnection (makeConnection (audioInputNodeId, channel, audioOutputNodeId, channel));

    // The direct MIDI link goes too, and comes back below when no slot makes MIDI: kept beside
    // a MIDI-making slot, it would hand the output every input event a second time.
    removeConnection (makeConnection (midiInputNodeId, midiChannelIndex, midiOutputNodeId, midiChannelIndex));

    const bool chainBypassed = FX::getBypassed (chainTree);

    // The slots of a chain bypassed as a whole stay unwired; their plug-ins need not run.
    for (auto* node : getNodes())
        if (auto* wrapper = MixerNodeProcessor::forNode (node))
            wrapper->setUnused (chainBypassed);

    if (chainBypassed)
    {
        // The whole chain bypassed: input straight to output. The remembered routings are kept
        // for the chain's return; they would otherwise lead into the unwired slots.
        for (int channel = 0; channel < 2; ++channel)
            addConnection (makeConnection (audioInputNodeId, channel, audioOutputNodeId, channel));

        addConnection (makeConnection (midiInputNodeId, midiChannelIndex, midiOutputNodeId, midiChannelIndex));
        return;
    }

    juce::uint32 midiSource = midiInputNodeId, audioSource = audioInputNodeId;

    for (const auto& slot : slots)
    {
        const int nodeId = slot.getProperty (FX::Ids::uid, -1);

        if (! isOccupied (slot) || ! isSlotNodeId (nodeId))
            continue;

        auto* node = getNodeForId (Graph::NodeID ((juce::uint32) nodeId));

        if (node == nullptr)
            continue;

        // A bypassed slot stays in the chain: its suspended plug-in passes the block on.
        if (auto* wrapper = MixerNodeProcessor::forNode (node))
            wrapper->suspendWrapped (FX::getBypassed (slot));

        auto* processor = node->getProcessor();

        if (processor->acceptsMidi())
            connectFilters (midiSource, (juce::uint32) nodeId);

        if (processor->producesMidi())
            midiSource = (juce::uint32) nodeId;

        connectFilters (audioSource, (juce::uint32) nodeId);
        audioSource = (juce::uint32) nodeId;
    }

    connectFilters (audioSource, audioOutputNodeId);
    connectFilters (midiSource, midiOutputNodeId);

    updateCurrentConnections();
}

void FilterGraph::connectFilters (juce::uint32 source, juce::uint32 destination)
{
    auto* sourceNode = getNodeForId (Graph::NodeID (source));
    auto* destinationNode = getNodeForId (Graph::NodeID (destination));

    if (sourceNode == nullptr || destinationNode == nullptr)
        return;

    if (sourceNode->getProcessor()->producesMidi() && destinationNode->getProcessor()->acceptsMidi())
        replaceConnection (makeConnection (source, midiChannelIndex, destination, midiChannelIndex), true);

    const int numChannels = (source == audioInputNodeId || destination == audioOutputNodeId)
                                ? 2
                                : sourceNode->getProcessor()->getTotalNumOutputChannels();

    // The chain is stereo: outputs from 2 up are only ever disconnected.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const bool keep = channel < 2;
        const auto remembered = findOutputConnectionsFor ((int) source, channel);

        if (remembered.empty())
        {
            const auto& key = channel == 0 ? GraphIds::dstChannelLeft : GraphIds::dstChannelRight;
            const int destinationChannel = sourceNode->properties.getWithDefault (key, 0);
            replaceConnection (makeConnection (source, channel, destination, destinationChannel), keep);
            continue;
        }

        bool reachesDestination = false;

        for (const auto& c : remembered)
        {
            replaceConnection (makeConnection (source, channel, c.destination.nodeID.uid, c.destination.channelIndex), keep);
            reachesDestination = reachesDestination || c.destination.nodeID.uid == destination;
        }

        if (! reachesDestination)
            replaceConnection (makeConnection (source, channel, destination, channel), keep);
    }
}

//==============================================================================
void FilterGraph::updateCurrentConnections()
{
    const auto connections = getConnections();
    currentConnections.assign (connections.rbegin(), connections.rend());
}

std::vector<FilterGraph::Connection> FilterGraph::findOutputConnectionsFor (int source, int sourceChannel) const
{
    std::vector<Connection> found;

    for (const auto& c : currentConnections)
        if ((int) c.source.nodeID.uid == source && c.source.channelIndex == sourceChannel)
            found.push_back (c);

    return found;
}

void FilterGraph::updateOutputConnectionsFor (int source, int oldDestination, int newDestination)
{
    for (auto& c : currentConnections)
        if ((int) c.source.nodeID.uid == source && (int) c.destination.nodeID.uid == oldDestination)
            c.destination.nodeID = Graph::NodeID ((juce::uint32) newDestination);
}

void FilterGraph::removeCurrentConnectionsFor (int nodeId, bool asDestination, bool asSource)
{
    const auto uid = (juce::uint32) nodeId;

    currentConnections.erase (std::remove_if (currentConnections.begin(), currentConnections.end(),
                                              [=] (const Connection& c)
                                              {
                                                  return (asDestination && c.destination.nodeID.uid == uid)
                                                      || (asSource && c.source.nodeID.uid == uid);
                                              }),
                              currentConnections.end());
}

void FilterGraph::removeCurrentConnectionsBetween (int source, int destination)
{
    currentConnections.erase (std::remove_if (currentConnections.begin(), currentConnections.end(),
                                              [=] (const Connection& c)
                                              {
                                                  return (int) c.source.nodeID.uid == source
                                                      && (int) c.destination.nodeID.uid == destination;
                                              }),
                              currentConnections.end());
}

void FilterGraph::prepareCurrentConnectionsFor (int nodeId)
{
    int previous = (int) audioInputNodeId, next = (int) audioOutputNodeId;
    int lastOccupied = (int) audioInputNodeId;
    bool found = false, nextFound = false;

    for (const auto& slot : chainTree)
    {
        if (! isOccupied (slot))
            continue;

        const int uid = slot.getProperty (FX::Ids::uid, -1);

        if (found)
        {
            if (! nextFound)
            {
                next = uid;
                nextFound = true;
            }
        }
        else if (uid == nodeId)
        {
            found = true;
            previous = lastOccupied;
        }
        else
        {
            lastOccupied = uid;
        }
    }

    if (! found)
    {
        previous = lastOccupied;
        next = (int) audioOutputNodeId;
    }

    // The direct routing that passed by the new slot is forgotten.
    removeCurrentConnectionsBetween (previous, next);
}

void FilterGraph::updateCurrentConnectionsFromTree()
{
    const auto& before = filtersOrder;
    const auto now = filtersOrderOf (getSlots());

    // Only a pure reordering can be followed: when a slot gained or lost its node since the
    // last rebuild, the remembered routings are left as they are.
    if (before.size() != now.size() || before.size() < 3)
        return;

    const auto at = [] (const std::vector<int>& order, size_t i, int& value)
    {
        if (i >= order.size())
            return false;

        value = order[i];
        return true;
    };

    size_t first = 0;

    while (first < before.size() && before[first] == now[first])
        ++first;

    if (first == 0 || first >= before.size())
        return;

    updateOutputConnectionsFor (before[first - 1], before[first], now[first]);

    for (size_t i = first + 1; i < before.size(); ++i)
    {
        if (before[i] != now[first])
            continue;

        int target = 0, following = 0;

        if (at (now, i + 1, following) && before[i - 1] == following)
        {
            if (! at (now, i + 2, target))
                return;
        }
        else if (! at (now, i + 1, target))
        {
            return;
        }

        updateOutputConnectionsFor (before[i - 1], before[i], target);

        int afterMoved = 0, beforeNext = 0;

        if (! at (now, first + 1, afterMoved) || ! at (before, i + 1, beforeNext))
            return;

        if (before[i] != afterMoved && beforeNext != afterMoved)
        {
            updateOutputConnectionsFor (before[i], beforeNext, afterMoved);
        }
        else
        {
            int beforeNextNext = 0, nowSecond = 0;

            if (! at (before, i + 2, beforeNextNext) || ! at (now, first + 2, nowSecond))
                return;

            updateOutputConnectionsFor (beforeNext, beforeNextNext, nowSecond);
        }
    }
}

//==============================================================================
void FilterGraph::configureChannelsAndPrepareToPlay (int numInputs, int numOutputs, double sampleRate,
                                                     int blockSize, juce::AudioPlayHead* playHead)
{
    const juce::ScopedLock sl (getCallbackLock());

    releaseResources();
    setPlayConfigDetails (numInputs, numOutputs, sampleRate, blockSize);
    setPlayHead (playHead);
    triggerRebuild();
    prepareToPlay (sampleRate, blockSize);

    outputMixer.prepare (sampleRate);
    midiInActivity.prepare();
    midiOutActivity.prepare();
}

void FilterGraph::processBlockThreadSafe (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    if (isSuspended())
        return;

    // A rebuild, a preparation or a node change holds the lock: the block passes untouched.
    const juce::ScopedTryLock sl (getCallbackLock());

    if (! sl.isLocked() || getNumNodes() < 4)
        return;

    midiLearn.ProcessMappings (this, midi);

    if (bypassed)
    {
        processBlockBypassed (buffer, midi);
        return;
    }

    const int numSamples = buffer.getNumSamples();
    midiInActivity.process (midi, numSamples);

    processBlock (buffer, midi);

    midiOutActivity.process (midi, numSamples);

    if (withNodeMixer)
        outputMixer.process (buffer, false);
}
