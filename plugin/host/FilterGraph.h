#pragma once

// The audio graph behind an effect chain. The "fxChain" value tree is the model and this graph
// its audio image: views and hosts edit the tree, and the graph creates, removes, bypasses and
// re-levels the nodes and rewires the chain on the message thread. Four fixed nodes (101 audio
// out, 102 audio in, 103 MIDI in, 104 MIDI out) frame one node per occupied slot, whose id is
// the slot's "uid".
//
// Slot nodes hold their plug-in inside a MixerNodeProcessor (gain, pan, meters, bypass). The
// audio thread enters only through processBlockThreadSafe, which gives up a block rather than
// wait while the message thread changes nodes or wiring under the graph's callback lock.

#include "plugin/host/MidiActivityMeter.h"
#include "plugin/host/MidiLearn.h"
#include "plugin/host/NodeMixer.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/host/RoutingCanvas.h"
#include "plugin/host/GraphDocumentView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

class PresetFile;

class FilterGraph : public juce::AudioProcessorGraph,
                    private juce::ValueTree::Listener,
                    public PluginsManager::Listener
{
public:
    using Connection = juce::AudioProcessorGraph::Connection;

    enum FixedNodes : juce::uint32
    {
        audioOutputNodeId = 101,
        audioInputNodeId  = 102,
        midiInputNodeId   = 103,
        midiOutputNodeId  = 104
    };

    /** Slot node ids lie below the fixed nodes. */
    static constexpr int maxSlotNodeId = 100;

    FilterGraph (const juce::ValueTree& chain, bool withNodeMixer);
    ~FilterGraph() override;

    //==============================================================================
    // Nodes.

    /** A node for every slot of the chain that holds a plug-in. */
    void restoreFromFxTree();

    /** A node from a slot tree, at the slot's saved state, gain and pan; no connection. */
    void createNodeFromValueTree (const juce::ValueTree& slot);

    /** Creates a plug-in node with the given id (replacing one that has it) and schedules a
        rewiring. The third argument changes nothing. */
    void addFilter (const juce::PluginDescription* description, int nodeId, bool spareFlag,
                    const juce::String& stateBase64);

    void removeFilter (juce::uint32 nodeId);

    /** Takes the plug-in out of the slot whose "uid" is nodeId; the tree change removes the node. */
    void removeFilterFromFX (juce::uint32 nodeId);

    /** The chain's slot whose "uid" is nodeId, or an invalid tree. */
    juce::ValueTree getValueTreeForId (int nodeId) const;

    static bool isSpecialFilter (juce::uint32 nodeId) noexcept   { return nodeId >= audioOutputNodeId && nodeId <= midiOutputNodeId; }
    static bool isSlotNodeId (int nodeId) noexcept               { return nodeId >= 1 && nodeId <= maxSlotNodeId; }

    void setNodePosition (int nodeId, double x, double y);
    void getNodePosition (int nodeId, double& x, double& y) const;
    void updateNodesPositions();

    /** Queues a document load on the message thread; a later call replaces a queued one. */
    void fromXmlAsync (const juce::XmlElement& xml);

    /** Opens (finding or creating it) or closes the plug-in window of a node, and notes the
        state in the node's "editorVisible". Message thread only; nothing for an unknown node
        or where windows are not shown. */
    void togglePluginUI (int nodeId, bool visible, bool useGenericEditor);

    /** The hosted plug-in of a node (the node's own processor for the fixed nodes), or null. */
    juce::AudioProcessor* getProcessorForNode (int nodeId) const;

    /** The meter value ("mtrCH0", "mtrCH1") of a node: slot levels, the output's levels, or
        the MIDI activity of the MIDI nodes. For the views' timers on the message thread; the
        audio thread publishes the values in atomics and never waits for a reader. */
    double getNodeMeterValue (int nodeId, const juce::Identifier& key) const;

    const juce::ValueTree& getChainTree() const noexcept        { return chainTree; }

    /** The routing canvas that shows this graph, or null. The canvas attaches itself for its
        lifetime; the graph tells it when nodes or connections changed, and a saved document
        keeps its view. */
    void setRoutingCanvas (RoutingCanvas* canvas) noexcept      { routingCanvas = canvas; }
    RoutingCanvas* getRoutingCanvas() const noexcept             { return routingCanvas; }
    bool isWithNodeMixer() const noexcept                        { return withNodeMixer; }

    /** The host editor document that shows this graph, or null; it attaches itself for its
        lifetime. The chain root's "editorVisible" shows it in the routing window. */
    void setGraphComponent (GraphDocumentView* document) noexcept   { graphComponent = document; }
    GraphDocumentView* getGraphComponent() const noexcept           { return graphComponent; }

    /** The routing window, once the chain root's "editorVisible" asked for it; owned here. */
    juce::DocumentWindow* getRoutingWindow() const noexcept        { return routingWindow.get(); }

    //==============================================================================
    // Documents ("FILTERGRAPH") and channel presets (".kgraph").

    std::unique_ptr<juce::XmlElement> createXml (juce::StringArray* pluginNames) const;
    void fromXml (const juce::XmlElement* xml, bool hideEditors, bool spareFlag);
    juce::Result saveDocument (const juce::File& file, juce::StringArray* pluginNames);
    juce::Result loadDocument (const juce::File& file);

    juce::String getPresetFullPath (const juce::String& name) const;
    juce::String generatePresetName() const;
    void savePreset (const juce::String& name);
    void loadPreset (const juce::String& name);
    void removePreset (const juce::String& name);
    void renamePreset (const juce::String& oldName, const juce::String& newName);

    /** Makes a catalogue record the active preset, tells the attached document, and loads the
        record's file (or asks the desktop application to download it first). */
    void loadPreset (std::shared_ptr<PresetFile> preset);
    PresetFile* getActivePreset() const noexcept                    { return activePreset.get(); }

    //==============================================================================
    // Wiring and processing.

    void rebuildAllConnections();
    void connectFilters (juce::uint32 source, juce::uint32 destination);
    void getFiltersOrder (std::vector<int>& order) const;
    void updateCurrentConnections();
    void updateCurrentConnectionsFromTree();
    std::vector<Connection> findOutputConnectionsFor (int source, int sourceChannel) const;
    void updateOutputConnectionsFor (int source, int oldDestination, int newDestination);
    void removeCurrentConnectionsFor (int nodeId, bool asDestination, bool asSource);
    void removeCurrentConnectionsBetween (int source, int destination);
    void prepareCurrentConnectionsFor (int nodeId);
    const std::vector<Connection>& getCurrentConnections() const noexcept { return currentConnections; }

    void configureChannelsAndPrepareToPlay (int numInputs, int numOutputs, double sampleRate,
                                            int blockSize, juce::AudioPlayHead* playHead);

    /** On the message thread only: no rewiring and no document load is waiting. */
    bool isReadyForProcessing() const;

    /** Audio thread: processes the block, or leaves it as it came while the graph is being
        changed. Neither waits nor allocates in the graph's own code. */
    void processBlockThreadSafe (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);

    /** The controller mappings of the plug-ins in this graph. */
    MidiLearn midiLearn;

private:
    class AsyncCall;

    // Tree reactions.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex) override;
    void valueTreeParentChanged (juce::ValueTree&) override {}

    // The active preset's file has arrived.
    void downloadFinished (int mediaId) override;
    void showRoutingWindow (bool visible);

    std::vector<juce::ValueTree> getSlots() const;
    std::vector<int> filtersOrderOf (const std::vector<juce::ValueTree>& slots) const;
    void wireChain (const std::vector<juce::ValueTree>& slots);
    bool isSlotOfChain (const juce::ValueTree& tree) const;
    static bool isOccupied (const juce::ValueTree& slot);
    std::unique_ptr<juce::AudioPluginInstance> createPlugin (const juce::PluginDescription& description) const;
    Node::Ptr addPluginNode (std::unique_ptr<juce::AudioPluginInstance> plugin, int nodeId);
    void setPluginState (int nodeId, const juce::MemoryBlock& state);
    void setPluginStateFromBase64 (int nodeId, const juce::String& stateBase64);
    void startSlotAtSavedLevels (int nodeId, const juce::ValueTree& slot);
    void triggerRebuild();
    void replaceConnection (const Connection& connection, bool add);
    int slotPositionOfNode (juce::uint32 nodeId) const;

    juce::ValueTree chainTree;
    RoutingCanvas* routingCanvas = nullptr;
    GraphDocumentView* graphComponent = nullptr;
    std::unique_ptr<juce::DocumentWindow> routingWindow;
    std::shared_ptr<PresetFile> activePreset;
    std::vector<Connection> currentConnections;
    std::vector<int> filtersOrder;
    const bool withNodeMixer;

    // The output node's gain and meters, and the MIDI activity of the MIDI nodes: the
    // framework's input and output processors cannot carry them.
    NodeMixer outputMixer;
    MidiActivityMeter midiInActivity, midiOutActivity;

    std::unique_ptr<AsyncCall> pendingXmlUpdater;
    std::unique_ptr<AsyncCall> rebuildUpdater;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterGraph)
};
