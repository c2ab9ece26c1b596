/*
 * Keeps an audio graph in step with an effect-chain value tree. The constructor adds the fixed
 * nodes and builds plug-in nodes from the slots; after that, tree callbacks turn edits into
 * addFilter and removeFilter calls, mixer targets or window changes. Nodes come and go at once,
 * but rewiring is only queued through triggerRebuild, so several edits share one rebuild. Plug-in
 * nodes and their controller mappings are swapped under the graph's callback lock, and
 * removeFilter lets go of windows and mappings before the node they point to. Presets take a
 * separate path: a file already on disk is loaded, otherwise a download is requested and its
 * arrival starts the load again.
 */
#include "plugin/host/FilterGraph.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraphIds.h"
#include "plugin/host/MixerNodeProcessor.h"
#include "plugin/host/PluginUIWindow.h"
#include "plugin/presets/PresetFile.h"
#include "platform/KVBase64.h"

using Graph = juce::AudioProcessorGraph;

/** A call made later on the message thread; triggering it several times before it runs gives
    one call, and deleting it cancels a call not yet made. */
class FilterGraph::AsyncCall : public juce::AsyncUpdater
{
public:
    explicit AsyncCall (std::function<void()> fn) : call (std::move (fn)) {}
    ~AsyncCall() override { cancelPendingUpdate(); }

    void handleAsyncUpdate() override { call(); }

private:
    std::function<void()> call;
};

//==============================================================================
FilterGraph::FilterGraph (const juce::ValueTree& chain, bool mixing)
    : chainTree (chain),
      withNodeMixer (mixing)
{
    // triggerRebuild uses this pointer without a null check, so it is made before anything can ask
    // for a rewiring and is released only at the end of the destructor.
    rebuildUpdater = std::make_unique<AsyncCall> ([this] { rebuildAllConnections(); });

    if (auto* manager = PluginsManager::getInstance())
        manager->addListener (this);

    // createPlugin passes on getSampleRate() and getBlockSize(), so both need values before the
    // chain is restored: plug-ins restored by this constructor are created for 44100 Hz and 512
    // samples.
    setPlayConfigDetails (2, 2, 44100.0, 512);

    using IO = Graph::AudioGraphIOProcessor;
    // The last argument is the one addPluginNode fills with withNodeMixer. It is false for all
    // four fixed nodes, whatever the graph's own setting, because their processors get no mixer
    // around them.
    auto input = MixerNodeProcessor::addNode (*this, std::make_unique<IO> (IO::audioInputNode), Graph::NodeID (audioInputNodeId), false);
    input->properties.set (GraphIds::dstChannelLeft, 0);
    input->properties.set (GraphIds::dstChannelRight, 1);
    MixerNodeProcessor::addNode (*this, std::make_unique<IO> (IO::audioOutputNode), Graph::NodeID (audioOutputNodeId), false);
    MixerNodeProcessor::addNode (*this, std::make_unique<IO> (IO::midiInputNode), Graph::NodeID (midiInputNodeId), false);
    MixerNodeProcessor::addNode (*this, std::make_unique<IO> (IO::midiOutputNode), Graph::NodeID (midiOutputNodeId), false);

    outputMixer.setTargetGain ((float) (double) chainTree.getProperty (FX::Ids::outputGain, 1.0));

    // Existing slots fire no tree callbacks, so their nodes are built directly here. This path
    // makes no links and queues no rebuild.
    restoreFromFxTree();

    // Tree changes made before this point are not seen.
    chainTree.addListener (this);
}

FilterGraph::~FilterGraph()
{
    // Both listener registrations end before the nodes are torn down, so neither a finished
    // download nor a tree edit can call into a half-destroyed graph.
    PluginsManager::removeListener (this);
    routingWindow.reset();
    chainTree.removeListener (this);
    // Plug-in windows go before the nodes, since an editor must not outlive its processor.
    PluginUIWindow::closeAllCurrentlyOpenWindows (this);

    {
        const juce::ScopedLock sl (getCallbackLock());

        // The mappings are looked up by processor, so they have to be deleted while clear() has
        // not yet released the processors.
        for (auto* node : getNodes())
            midiLearn.DeleteMappingsOf (MixerNodeProcessor::getPluginProcessor (node->getProcessor()));

        clear();
    }

    // Both queued calls capture this; deleting them here cancels what is pending before the
    // members they would use are destroyed.
    rebuildUpdater.reset();
    pendingXmlUpdater.reset();
}

//==============================================================================
bool FilterGraph::isOccupied (const juce::ValueTree& slot)
{
    // No checks are needed on the way: a missing child gives an invalid tree, whose property reads
    // as an empty string. A "PLUGIN" child with an empty name therefore counts as a free slot too.
    return slot.getChildWithName (FX::Ids::plugin).getProperty (FX::Ids::name).toString().isNotEmpty();
}

bool FilterGraph::isSlotOfChain (const juce::ValueTree& tree) const
{
    // The listener hears changes in the whole subtree, so this keeps out properties of a "PLUGIN"
    // child. ValueTree equality means the same underlying node, not equal contents: a slot in a
    // copy of the chain does not pass.
    return tree.hasType (FX::Ids::fx) && tree.getParent() == chainTree;
}

juce::ValueTree FilterGraph::getValueTreeForId (int nodeId) const
{
    // The first match wins if two slots share a "uid". A slot without one reads as -1, the same
    // value a fresh slot carries.
    for (const auto& slot : chainTree)
        if ((int) slot.getProperty (FX::Ids::uid, -1) == nodeId)
            return slot;

    return {};
}

juce::AudioProcessor* FilterGraph::getProcessorForNode (int nodeId) const
{
    // Negative ids must be stopped before the unsigned cast, which would turn -1 into 4294967295.
    if (nodeId <= 0)
        return nullptr;

    if (auto* node = getNodeForId (Graph::NodeID ((juce::uint32) nodeId)))
        return MixerNodeProcessor::getPluginProcessor (node->getProcessor());

    return nullptr;
}

double FilterGraph::getNodeMeterValue (int nodeId, const juce::Identifier& key) const
{
    // An unknown key becomes channel -1 and reads as silence instead of falling back to one of the
    // two channels.
    const int channel = key == FX::Ids::meterLevel_L ? 0 : (key == FX::Ids::meterLevel_R ? 1 : -1);

    if (channel < 0)
        return 0.0;

    // These nodes have no mixer wrapper, so their levels come from members of the graph. MIDI
    // activity is a single value, reported on the left key only; the right key gives 0.
    switch (nodeId)
    {
        case audioOutputNodeId: return outputMixer.getMeterLevel (channel);
        case midiInputNodeId:   return channel == 0 ? midiInActivity.getLevel() : 0.0;
        case midiOutputNodeId:  return channel == 0 ? midiOutActivity.getLevel() : 0.0;
        default: break;
    }

    if (nodeId <= 0)
        return 0.0;

    if (auto* wrapper = MixerNodeProcessor::forNode (getNodeForId (Graph::NodeID ((juce::uint32) nodeId))))
        return wrapper->getMeterValue (key);

    return 0.0;
}

//==============================================================================
std::unique_ptr<juce::AudioPluginInstance> FilterGraph::createPlugin (const juce::PluginDescription& description) const
{
    auto* manager = PluginsManager::getInstance();

    if (manager == nullptr)
        return nullptr;

    // The format manager requires a place for its message, but callers only learn of a failure
    // through the null result.
    juce::String error;
    return manager->getFormatManager().createPluginInstance (description, getSampleRate(), getBlockSize(), error);
}

Graph::Node::Ptr FilterGraph::addPluginNode (std::unique_ptr<juce::AudioPluginInstance> plugin, int nodeId)
{
    // The audio thread walks the node list (MIDI learn, rendering); it skips blocks meanwhile.
    const juce::ScopedLock sl (getCallbackLock());

    // A node with this id is about to be replaced, so its mappings are deleted while its processor
    // can still be looked up.
    if (auto* old = getNodeForId (Graph::NodeID ((juce::uint32) nodeId)))
        midiLearn.DeleteMappingsOf (MixerNodeProcessor::getPluginProcessor (old->getProcessor()));

    return MixerNodeProcessor::addNode (*this, std::move (plugin), Graph::NodeID ((juce::uint32) nodeId), withNodeMixer);
}

void FilterGraph::setPluginState (int nodeId, const juce::MemoryBlock& state)
{
    auto* plugin = getProcessorForNode (nodeId);

    // For ids 101 to 104 the lookup returns the framework's own input and output processors, which
    // must not receive a plug-in state.
    if (plugin == nullptr || isSpecialFilter ((juce::uint32) nodeId))
        return;

    // The plug-in's own lock keeps its block processing out while its state changes.
    const juce::ScopedLock sl (plugin->getCallbackLock());
    plugin->setStateInformation (state.getData(), (int) state.getSize());
}

void FilterGraph::setPluginStateFromBase64 (int nodeId, const juce::String& stateBase64)
{
    // An empty "STATE" gives the plug-in an empty block, as a fresh slot would. A state that
    // is not base-64 (or announces more bytes than it holds) leaves the plug-in as it is.
    juce::MemoryBlock state;

    if (stateBase64.isNotEmpty())
    {
        const auto decoded = KVBase64::decode (stateBase64, state);

        if (decoded.failed())
        {
            juce::Logger::writeToLog ("The saved state of a plug-in cannot be read: " + decoded.getErrorMessage());
            return;
        }
    }

    setPluginState (nodeId, state);
}

void FilterGraph::startSlotAtSavedLevels (int nodeId, const juce::ValueTree& slot)
{
    // A graph built without node mixers has no wrapper to set, so a slot's gain and pan are then
    // left alone.
    auto* wrapper = MixerNodeProcessor::forNode (getNodeForId (Graph::NodeID ((juce::uint32) nodeId)));

    if (wrapper == nullptr)
        return;

    // A restored slot starts at its saved gain and pan instead of fading there from unity.
    const juce::ScopedLock sl (getCallbackLock());
    wrapper->getMixer().setTargetGain ((float) (double) slot.getProperty (FX::Ids::gain, 1.0));
    wrapper->getMixer().setTargetPan ((float) (double) slot.getProperty (FX::Ids::pan, 0.0));
    // The jump comes after both targets because it lands on whatever they hold at that moment; a
    // pan set afterwards would still fade in.
    wrapper->getMixer().jumpToTargets();
}

void FilterGraph::restoreFromFxTree()
{
    for (const auto& slot : chainTree)
        if (slot.hasType (FX::Ids::fx))
            createNodeFromValueTree (slot);

    // Drops links that use channels the present nodes do not have.
    removeIllegalConnections();
}

void FilterGraph::createNodeFromValueTree (const juce::ValueTree& slot)
{
    const auto pluginTree = slot.getChildWithName (FX::Ids::plugin);
    const int nodeId = slot.getProperty (FX::Ids::uid, -1);

    // An empty slot ends here, and so does a "uid" outside 1..100: a slot saved with 102 would
    // otherwise take the place of the audio input node.
    if (! pluginTree.isValid() || ! isSlotNodeId (nodeId))
        return;

    juce::PluginDescription description;

    // The tree type "PLUGIN" is also the tag that PluginDescription::loadFromXml expects, which is
    // why the child can be converted to XML and read back without renaming.
    if (auto xml = pluginTree.createXml(); xml == nullptr || ! description.loadFromXml (*xml))
        return;

    auto plugin = createPlugin (description);

    if (plugin == nullptr)
        return;

    auto node = addPluginNode (std::move (plugin), nodeId);

    if (node == nullptr)
        return;

    // Passed on even when empty, in which case the plug-in receives an empty block. addFilter
    // differs: it skips the call for an empty text.
    setPluginStateFromBase64 (nodeId, slot.getProperty (FX::Ids::state).toString());

    auto& props = node->properties;

    // A property missing from the slot is copied as a void value, which later reads as 0 or false.
    // For the window position, 0 and 0 mean that no place was saved.
    for (const auto& key : { FX::Ids::x, FX::Ids::y, FX::Ids::uiLastX, FX::Ids::uiLastY,
                             FX::Ids::isBypassed, FX::Ids::editorVisible })
        props.set (key, slot.getProperty (key));

    props.set (GraphIds::pluginFormat, description.pluginFormatName);
    props.set (GraphIds::pluginManufacturer, description.manufacturerName);
    props.set (GraphIds::pluginName, description.name);
    props.set (FX::Ids::id, description.createIdentifierString());
    props.set (GraphIds::dstChannelLeft, slot.getProperty (GraphIds::dstChannelLeft, 0));
    props.set (GraphIds::dstChannelRight, slot.getProperty (GraphIds::dstChannelRight, 1));
    props.set (FX::Ids::gain, slot.getProperty (FX::Ids::gain));

    // A bypass already stored in the slot causes no property change, so it has to be applied by
    // hand here.
    if (auto* wrapper = MixerNodeProcessor::forNode (node.get()))
        wrapper->suspendWrapped (FX::getBypassed (slot));

    startSlotAtSavedLevels (nodeId, slot);
}

void FilterGraph::addFilter (const juce::PluginDescription* description, int nodeId, bool /*spareFlag*/,
                             const juce::String& stateBase64)
{
    // Slot ids below the fixed nodes only: anything else would replace a fixed node.
    if (description != nullptr && isSlotNodeId (nodeId))
    {
        auto plugin = createPlugin (*description);

        // Full removal instead of plain replacement, because it also closes the old windows and
        // forgets the old links. It happens even if the new plug-in could not be created; the id
        // then has no node.
        if (getNodeForId (Graph::NodeID ((juce::uint32) nodeId)) != nullptr)
            removeFilter ((juce::uint32) nodeId);

        Node::Ptr node;

        if (plugin != nullptr)
            node = addPluginNode (std::move (plugin), nodeId);

        if (node == nullptr)
        {
            juce::Logger::writeToLog ("Couldn't create filter");
        }
        else
        {
            node->getProcessor()->setPlayHead (getPlayHead());

            auto& props = node->properties;
            props.set (GraphIds::latency, node->getProcessor()->getLatencySamples());
            props.set (GraphIds::pluginFormat, description->pluginFormatName);
            props.set (GraphIds::pluginManufacturer, description->manufacturerName);
            props.set (GraphIds::pluginName, description->name);
            props.set (FX::Ids::id, description->createIdentifierString());
            props.set (GraphIds::dstChannelLeft, 0);
            props.set (GraphIds::dstChannelRight, 1);
            props.set (FX::Ids::gain, 1.0);

            // Without a saved state the new plug-in keeps the settings it was created with.
            if (stateBase64.isNotEmpty())
                setPluginStateFromBase64 (nodeId, stateBase64);
        }
    }

    // Runs even when no node was made, so that links and canvas follow the removal of an old one.
    // The rebuild is only queued, so it takes place after the links for this id have been
    // prepared.
    prepareCurrentConnectionsFor (nodeId);
    triggerRebuild();
    updateNodesPositions();
}

void FilterGraph::removeFilter (juce::uint32 nodeId)
{
    if (isSpecialFilter (nodeId))
        return;

    // The returned tree shares its data with the chain, so this edits the real slot. When a whole
    // slot has been removed from the chain, the lookup no longer finds it and this step is
    // skipped.
    if (auto slot = getValueTreeForId ((int) nodeId); slot.isValid())
        FX::setGenericVisible (slot, false);

    // Windows close before the processor behind them goes, and outside the callback lock, so that
    // the audio thread does not lose blocks while a window is taken down.
    PluginUIWindow::closeCurrentlyOpenWindowsFor (getNodeForId (Graph::NodeID (nodeId)));

    {
        const juce::ScopedLock sl (getCallbackLock());

        if (auto* node = getNodeForId (Graph::NodeID (nodeId)))
        {
            midiLearn.DeleteMappingsOf (MixerNodeProcessor::getPluginProcessor (node->getProcessor()));
            removeNode (Graph::NodeID (nodeId));
        }
    }

    // Forgets the remembered links in both directions, whether or not a node with this id existed.
    removeCurrentConnectionsFor ((int) nodeId, true, true);
    triggerRebuild();
}

void FilterGraph::removeFilterFromFX (juce::uint32 nodeId)
{
    auto slot = getValueTreeForId ((int) nodeId);

    if (! slot.isValid())
        return;

    auto plugin = slot.getChildWithName (FX::Ids::plugin);

    // Only the tree is edited. The listener runs inside this call, so valueTreeChildRemoved has
    // already removed the node when it returns. The null undo manager means the step cannot be
    // undone.
    if (plugin.isValid())
        slot.removeChild (plugin, nullptr);
}

//==============================================================================
void FilterGraph::setNodePosition (int nodeId, double x, double y)
{
    if (nodeId <= 0)
        return;

    if (auto* node = getNodeForId (Graph::NodeID ((juce::uint32) nodeId)))
    {
        // Out-of-range positions are pulled to the edge, so 1.3 is stored as 1.0 and -0.2 as 0.0.
        // The values go to the node's properties; the slot in the tree is not touched.
        node->properties.set (FX::Ids::x, juce::jlimit (0.0, 1.0, x));
        node->properties.set (FX::Ids::y, juce::jlimit (0.0, 1.0, y));
    }
}

void FilterGraph::getNodePosition (int nodeId, double& x, double& y) const
{
    // Cleared first, so an unknown node yields 0, 0 and not what the caller's variables held
    // before.
    x = y = 0.0;

    if (nodeId <= 0)
        return;

    if (auto* node = getNodeForId (Graph::NodeID ((juce::uint32) nodeId)))
    {
        x = (double) node->properties.getWithDefault (FX::Ids::x, 0.0);
        y = (double) node->properties.getWithDefault (FX::Ids::y, 0.0);
    }
}

void FilterGraph::updateNodesPositions()
{
    // Without a routing canvas the chain's order is only traced for debugging.
    int index = 0;

    for (const auto& slot : chainTree)
    {
        const int nodeId = slot.getProperty (FX::Ids::uid, -1);

        if (isOccupied (slot) && isSlotNodeId (nodeId))
        {
            if (auto* node = getNodeForId (Graph::NodeID ((juce::uint32) nodeId)))
            {
                DBG (index << " : " << nodeId << " - " << node->getProcessor()->getName());
                // DBG expands to nothing in release builds, which would leave the variable unused.
                juce::ignoreUnused (node);
            }
        }

        // Empty slots are counted too, so the traced number is the slot's index in the chain.
        ++index;
    }

    if (routingCanvas != nullptr)
    {
        for (int i = 0; i < chainTree.getNumChildren(); ++i)
            routingCanvas->updateInsertedComponent (i, false, false);

        routingCanvas->updateComponents();
    }
}

void FilterGraph::fromXmlAsync (const juce::XmlElement& xml)
{
    // The caller's XML may be gone when the call runs, so the closure owns a copy. It is shared
    // because std::function needs a copyable callable, which a captured unique_ptr would prevent.
    auto copy = std::make_shared<juce::XmlElement> (xml);
    // Assigning a new updater deletes the previous one and thereby cancels its waiting load, so of
    // two quick requests only the second document is loaded.
    pendingXmlUpdater = std::make_unique<AsyncCall> ([this, copy]
    {
        // The old chain is emptied and the new one built node by node and link by link; the
        // audio thread must see either the old chain or the whole new one, never a chain in
        // between (a click). Its blocks pass untouched meanwhile.
        const juce::ScopedLock sl (getCallbackLock());
        fromXml (copy.get(), false, false);
    });
    pendingXmlUpdater->triggerAsyncUpdate();
}

void FilterGraph::triggerRebuild()
{
    rebuildUpdater->triggerAsyncUpdate();
}

bool FilterGraph::isReadyForProcessing() const
{
    // Every change of the framework graph is made on the message thread and applied at once,
    // so only the graph's own queued work can be pending.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return false;

    // The load updater does not exist until the first fromXmlAsync call and stays around after its
    // load has run, hence both the null test and the pending test.
    return ! rebuildUpdater->isUpdatePending()
        && (pendingXmlUpdater == nullptr || ! pendingXmlUpdater->isUpdatePending());
}

//==============================================================================
void FilterGraph::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == chainTree)
    {
        // The root's "bypass" is read by the next rebuild; its "editorVisible" belongs to the
        // routing window.
        if (property == FX::Ids::outputGain)
            outputMixer.setTargetGain ((float) (double) tree.getProperty (property, 1.0));
        else if (property == FX::Ids::editorVisible)
            showRoutingWindow (FX::getEditorVisible (tree));

        return;
    }

    if (! isSlotOfChain (tree))
        return;

    const int nodeId = tree.getProperty (FX::Ids::uid, -1);

    if (! isSlotNodeId (nodeId))
        return;

    auto* node = getNodeForId (Graph::NodeID ((juce::uint32) nodeId));
    auto* wrapper = MixerNodeProcessor::forNode (node);

    // A slot whose node has no mixer wrapper reacts to none of the properties below, the editor
    // window included.
    if (wrapper == nullptr)
        return;

    // Of the slot properties handled here only the bypass queues a rewiring. Gain and pan merely
    // set targets for the mixer to move to.
    if (property == FX::Ids::isBypassed)
    {
        const bool bypassed = FX::getBypassed (tree);
        wrapper->suspendWrapped (bypassed);
        node->properties.set (FX::Ids::isBypassed, bypassed);
        triggerRebuild();
    }
    else if (property == FX::Ids::gain)
    {
        wrapper->getMixer().setTargetGain ((float) (double) tree.getProperty (property, 1.0));
    }
    else if (property == FX::Ids::pan)
    {
        wrapper->getMixer().setTargetPan ((float) (double) tree.getProperty (property, 0.0));
    }
    else if (property == FX::Ids::editorVisible)
    {
        // togglePluginUI notes the result in the node's properties and not in the tree, so it does
        // not trigger this callback again.
        togglePluginUI (nodeId, FX::getEditorVisible (tree), false);
    }
}

void FilterGraph::togglePluginUI (int nodeId, bool visible, bool useGenericEditor)
{
    if (! juce::MessageManager::existsAndIsCurrentThread() || ! PluginUIWindow::areWindowsEnabled() || nodeId <= 0)
        return;

    // A counted reference, so the node stays alive through the window calls below.
    const Node::Ptr node = getNodeForId (Graph::NodeID ((juce::uint32) nodeId));

    if (node == nullptr)
        return;

    if (visible)
    {
        if (auto* window = PluginUIWindow::getWindowFor (node.get(), getValueTreeForId (nodeId), useGenericEditor))
        {
            const juce::MessageManagerLock mml;
            window->setVisible (true);
            window->toFront (false);

            // A node that has no place of its own keeps the window where it was made.
            const auto& props = node->properties;
            // Missing values read as 0. A saved place of 0, 140 is used, because one coordinate is
            // enough to count as a place.
            const int x = props[FX::Ids::uiLastX], y = props[FX::Ids::uiLastY];

            if (x != 0 || y != 0)
                window->setTopLeftPosition (x, y);
        }

        // Set whether or not a window could be obtained: it records what was asked for.
        node->properties.set (FX::Ids::editorVisible, 1);
    }
    else
    {
        PluginUIWindow::closeCurrentlyOpenWindowsFor (node.get());
        node->properties.set (FX::Ids::editorVisible, 0);
    }
}

void FilterGraph::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    const auto addFrom = [this] (const juce::ValueTree& pluginTree, int nodeId, const juce::String& state)
    {
        juce::PluginDescription description;

        if (auto xml = pluginTree.createXml(); xml != nullptr && description.loadFromXml (*xml))
            addFilter (&description, nodeId, false, state);
    };

    if (isSlotOfChain (parent) && child.hasType (FX::Ids::plugin))
    {
        // A plug-in put into an existing slot gets an empty state text, so it starts from its own
        // settings; the slot's "STATE" is not read here.
        addFrom (child, parent.getProperty (FX::Ids::uid, -1), {});
    }
    else if (parent == chainTree && child.hasType (FX::Ids::fx))
    {
        const auto pluginTree = child.getChildWithName (FX::Ids::plugin);

        if (pluginTree.isValid())
        {
            const int nodeId = child.getProperty (FX::Ids::uid, -1);
            // A slot that arrives complete brings its own state. The node has to be created first,
            // since the levels and the window below are looked up by its id.
            addFrom (pluginTree, nodeId, child.getProperty (FX::Ids::state).toString());

            // A whole slot arrives with its own levels.
            startSlotAtSavedLevels (nodeId, child);

            // A flag that was set before the slot joined the chain fires no property change, so
            // the window is opened here.
            if (FX::getEditorVisible (child))
                togglePluginUI (nodeId, true, false);
        }
    }
}

void FilterGraph::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int)
{
    int nodeId = -1;

    // The id comes from whichever tree carries the "uid": the slot that lost its plug-in, or the
    // removed slot itself. Other removals leave -1, which the range check below rejects.
    if (isSlotOfChain (parent) && child.hasType (FX::Ids::plugin))
        nodeId = parent.getProperty (FX::Ids::uid, -1);
    else if (parent == chainTree && child.hasType (FX::Ids::fx))
        nodeId = child.getProperty (FX::Ids::uid, -1);

    if (isSlotNodeId (nodeId))
        removeFilter ((juce::uint32) nodeId);
}

void FilterGraph::valueTreeChildOrderChanged (juce::ValueTree& parent, int oldIndex, int newIndex)
{
    // A plug-in added or removed since the last rebuild has no remembered links yet: first
    // wire the order as it stood just before this move, so the move can carry the links along.
    if (parent == chainTree && rebuildUpdater->isUpdatePending()
        && juce::isPositiveAndBelow (oldIndex, parent.getNumChildren())
        && juce::isPositiveAndBelow (newIndex, parent.getNumChildren()))
    {
        // The tree already shows the new order, so the move is undone on a copy. If A B C D became
        // B C A D (old index 0, new index 2), taking A from index 2 and inserting it at 0 gives A
        // B C D again.
        auto before = getSlots();
        auto moved = before[(size_t) newIndex];
        before.erase (before.begin() + newIndex);
        before.insert (before.begin() + oldIndex, moved);

        // If the earlier order matches the remembered one, the links are already up to date and
        // wiring it again is unnecessary.
        if (filtersOrderOf (before) != filtersOrder)
            wireChain (before);
    }

    updateCurrentConnectionsFromTree();
    triggerRebuild();
    updateNodesPositions();
}

//==============================================================================
void FilterGraph::showRoutingWindow (bool visible)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // The window shows the attached document; without one there is nothing to show.
    if (routingWindow == nullptr && visible && graphComponent != nullptr)
        routingWindow = graphComponent->createRoutingWindow (chainTree);

    // Reached with no window when hiding is requested before one was ever made, or when no
    // document is attached. Once made, the window is kept and only shown or hidden.
    if (routingWindow == nullptr)
        return;

    routingWindow->setVisible (visible);

    if (visible)
        routingWindow->toFront (false);
}

void FilterGraph::loadPreset (std::shared_ptr<PresetFile> preset)
{
    if (preset == nullptr)
        return;

    activePreset = std::move (preset);

    // The attached document is told before the file is looked for. A preset that has to be
    // downloaded first therefore notifies it again when the arrival leads back here.
    if (graphComponent != nullptr)
        graphComponent->presetFileLoaded();

    const auto file = activePreset->GetItemAsFile (false);

    if (file.existsAsFile())
        loadDocument (file);
    else
        activePreset->downloadPreset();
}

void FilterGraph::downloadFinished (int mediaId)
{
    // Only the preset still active is loaded: if 7 was requested and 9 chosen meanwhile, the
    // arrival of 7 is ignored. The pointer is passed by value, so the preset stays alive while
    // loadPreset reassigns the member.
    if (activePreset != nullptr && activePreset->getID() == mediaId)
        loadPreset (activePreset);
}
