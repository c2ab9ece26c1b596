// The saved form of an effect chain, "FILTERGRAPH": the view, the connections, the fixed nodes'
// positions and, for every occupied slot, the plug-in's identifier, the slot's mixer settings,
// its controller mappings and the plug-in's state. Written alone it is a channel preset
// (".kgraph") in the library's channel-preset folder.
//
// Slot nodes are written by their position in the chain ("slotID", and in the connections), so
// a chain whose slots were reordered reads back with every routing on the same plug-ins.

#include "plugin/host/FilterGraph.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraphIds.h"
#include "plugin/host/MixerNodeProcessor.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetsTracker.h"
#include "platform/KVPathNames.h"
#include "platform/KVSafeXml.h"

#include <algorithm>
#include <cmath>
#include <map>

using Graph = juce::AudioProcessorGraph;

namespace
{
    using Mappings = std::vector<std::pair<juce::AudioProcessor*, int>>;

    bool flag (const juce::var& value)      { return static_cast<bool> (value); }

    //==============================================================================
    // Writing.

    /** The attached canvas's view, or the defaults without one. */
    void writeView (juce::XmlElement& xml, const RoutingCanvas* canvas)
    {
        const auto position = canvas != nullptr ? canvas->getRoutingViewPos (false) : juce::Point<double>();
        auto* view = xml.createNewChildElement (GraphIds::view);
        view->setAttribute (FX::Ids::x, position.x);
        view->setAttribute (FX::Ids::y, position.y);
        view->setAttribute (GraphIds::zoom, canvas != nullptr ? canvas->getZoom() : 1.0);
    }

    /** The document's view onto the attached canvas: its zoom (boxes rescale later), then its
        position. A zoom the canvas cannot show is left out. */
    void readView (const juce::XmlElement& xml, RoutingCanvas* canvas)
    {
        if (canvas == nullptr)
            return;

        const auto* view = xml.getChildByName (GraphIds::view);
        const double x = view != nullptr ? view->getDoubleAttribute (FX::Ids::x, 0.5) : 0.5;
        const double y = view != nullptr ? view->getDoubleAttribute (FX::Ids::y, 0.5) : 0.5;
        const double zoom = view != nullptr ? view->getDoubleAttribute (GraphIds::zoom, 1.0) : 1.0;

        if (std::isfinite (zoom) && zoom > 0.0)
            canvas->setZoom (zoom, false);

        if (std::isfinite (x) && std::isfinite (y))
            canvas->setRoutingViewPos ({ x, y });
    }

    template <typename DocumentId>
    void writeConnections (juce::XmlElement& xml, const std::vector<Graph::Connection>& connections,
                           DocumentId&& documentId)
    {
        for (const auto& c : connections)
        {
            auto* e = xml.createNewChildElement (GraphIds::connection);
            e->setAttribute (GraphIds::srcFilter, documentId (c.source.nodeID.uid));
            e->setAttribute (GraphIds::srcChannel, c.source.channelIndex);
            e->setAttribute (GraphIds::dstFilter, documentId (c.destination.nodeID.uid));
            e->setAttribute (GraphIds::dstChannel, c.destination.channelIndex);
        }
    }

    void writeFixedNodes (juce::XmlElement& xml, const FilterGraph& graph)
    {
        for (const auto id : { FilterGraph::audioOutputNodeId, FilterGraph::audioInputNodeId,
                               FilterGraph::midiInputNodeId, FilterGraph::midiOutputNodeId })
        {
            if (auto* node = graph.getNodeForId (Graph::NodeID (id)))
            {
                auto* e = xml.createNewChildElement (GraphIds::filter);
                e->setAttribute (GraphIds::filterID, (int) id);
                e->setAttribute (FX::Ids::x, (double) node->properties.getWithDefault (FX::Ids::x, 0.0));
                e->setAttribute (FX::Ids::y, (double) node->properties.getWithDefault (FX::Ids::y, 0.0));

                // A chain without its own output gain plays at unity; writing 0 would silence it
                // when read back by a host that applies the output gain.
                if (id == FilterGraph::audioOutputNodeId)
                    e->setAttribute (FX::Ids::outputGain, (double) graph.getChainTree().getProperty (FX::Ids::outputGain, 1.0));
            }
        }
    }

    /** The slot's place, plug-in, editor, position and mixer settings. */
    void writeSlotSettings (juce::XmlElement& e, int position, const juce::ValueTree& slot, const juce::NamedValueSet& props)
    {
        e.setAttribute (GraphIds::slotID, position + 1);
        e.setAttribute (GraphIds::filterID, props.getWithDefault (FX::Ids::id, {}).toString());
        e.setAttribute (FX::Ids::editorVisible, flag (props.getWithDefault (FX::Ids::editorVisible, false)) ? 1 : 0);
        e.setAttribute (FX::Ids::x, (double) props.getWithDefault (FX::Ids::x, 0.0));
        e.setAttribute (FX::Ids::y, (double) props.getWithDefault (FX::Ids::y, 0.0));
        e.setAttribute (FX::Ids::gain, (double) slot.getProperty (FX::Ids::gain, 1.0));
        e.setAttribute (FX::Ids::isBypassed, flag (props.getWithDefault (FX::Ids::isBypassed, false)) ? 1 : 0);
        e.setAttribute (FX::Ids::pan, (double) slot.getProperty (FX::Ids::pan, 0.0));
        e.setAttribute (FX::Ids::solo, flag (slot.getProperty (FX::Ids::solo, false)) ? 1 : 0);
        e.setAttribute (FX::Ids::mute, flag (slot.getProperty (FX::Ids::mute, false)) ? 1 : 0);
    }

    /** Every mapping of the plug-in, by parameter index: a parameter driven by several
        controllers keeps them all. */
    void writeMappings (juce::XmlElement& e, const juce::AudioProcessor* plugin, const Mappings& allMappings)
    {
        std::multimap<int, int> mappings;

        for (const auto& [processor, value] : allMappings)
            if (processor == plugin && value > 0)
                mappings.emplace (MidiLearn::parameterOf (value), value);

        auto* learn = e.createNewChildElement (GraphIds::midiLearn);

        for (const auto& [parameter, value] : mappings)
            learn->createNewChildElement (GraphIds::learnParam)->setAttribute (GraphIds::ccParam, value);
    }

    void writePluginState (juce::XmlElement& e, juce::AudioProcessor& plugin)
    {
        juce::MemoryBlock state;
        {
            const juce::ScopedLock sl (plugin.getCallbackLock());
            plugin.getStateInformation (state);
        }
        e.createNewChildElement (GraphIds::state)->addTextElement (state.toBase64Encoding());
    }

    void writeSlot (juce::XmlElement& xml, int position, const juce::ValueTree& slot, const Graph::Node& node,
                    const Mappings& allMappings)
    {
        auto* e = xml.createNewChildElement (GraphIds::filter);
        writeSlotSettings (*e, position, slot, node.properties);

        auto* plugin = MixerNodeProcessor::getPluginProcessor (node.getProcessor());
        writeMappings (*e, plugin, allMappings);
        writePluginState (*e, *plugin);
    }

    //==============================================================================
    // Reading.

    /** Every slot of the chain empty, each with the node id of its position. */
    void emptyChain (juce::ValueTree& chain, bool spareFlag)
    {
        for (int i = 0; i < chain.getNumChildren(); ++i)
        {
            FX::removeFxFromChain (chain, i, spareFlag);
            chain.getChild (i).setProperty (FX::Ids::uid, i + 1, nullptr);
        }
    }

    bool isSlotElement (const juce::XmlElement& e)
    {
        return e.hasAttribute (GraphIds::slotID) && e.hasAttribute (GraphIds::filterID);
    }

    /** Puts the element's plug-in into its slot with the slot's settings; false when the
        plug-in is unknown here, the slot id is not one of a slot, or the slot refuses it. */
    bool addSlotFromElement (juce::ValueTree& chain, const juce::XmlElement& e, bool hideEditors, bool spareFlag)
    {
        const int slotId = e.getIntAttribute (GraphIds::slotID);
        auto* manager = PluginsManager::getInstance();
        const auto description = manager != nullptr
                                     ? manager->getTypeForIdentifierString (e.getStringAttribute (GraphIds::filterID))
                                     : nullptr;

        if (! FilterGraph::isSlotNodeId (slotId))
            return false;

        // A chain saved with more slots than this one has grows to hold them all.
        while (chain.getNumChildren() < slotId)
        {
            auto slot = FX::createDefaultFXTree();
            slot.setProperty (FX::Ids::uid, chain.getNumChildren() + 1, nullptr);
            chain.appendChild (slot, nullptr);
        }

        if (description == nullptr)
        {
            // A plug-in this machine does not have: its slot keeps the entry as it was saved,
            // so the chain is saved with it again (and plays it where it is installed).
            auto slot = chain.getChild (slotId - 1);
            FX::setMissingPlugin (slot, KVSafeXml::toSingleLine (e));
            juce::Logger::writeToLog ("Effect chain: the plug-in " + FX::getMissingPluginName (slot) + " is not installed here");
            return false;
        }

        // The slot's window opens as the slot arrives only when it was saved open.
        const bool editorVisible = e.getBoolAttribute (FX::Ids::editorVisible, false) && ! hideEditors;
        auto slot = FX::addFxToChain (chain, *description->createXml(), slotId - 1, spareFlag, editorVisible);

        if (! slot.isValid())
            return false;

        slot.setProperty (FX::Ids::isBypassed, e.getBoolAttribute (FX::Ids::isBypassed, false), nullptr);
        slot.setProperty (FX::Ids::gain, e.getDoubleAttribute (FX::Ids::gain, 1.0), nullptr);
        slot.setProperty (FX::Ids::pan, e.getDoubleAttribute (FX::Ids::pan, 0.0), nullptr);
        slot.setProperty (FX::Ids::solo, e.getBoolAttribute (FX::Ids::solo, false), nullptr);
        slot.setProperty (FX::Ids::mute, e.getBoolAttribute (FX::Ids::mute, false), nullptr);
        return true;
    }

    /** Assigns the element's controller mappings to the plug-in; false when it has mappings
        but the slot has no plug-in for them. */
    bool restoreMappings (MidiLearn& midiLearn, juce::AudioProcessor* plugin, const juce::XmlElement& e)
    {
        auto* learn = e.getChildByName (GraphIds::midiLearn);

        if (learn == nullptr)
            return true;

        if (plugin == nullptr)
            return false;

        for (auto* mapping : learn->getChildIterator())
            if (const int value = mapping->getIntAttribute (GraphIds::ccParam, -1); value > 0)
                midiLearn.AssignMapping (plugin, value);

        return true;
    }

    /** A fixed node's position and gain, and for the output node the chain's output gain. */
    void restoreFixedNode (FilterGraph& graph, juce::ValueTree& chain, const juce::XmlElement& e)
    {
        const int nodeId = e.getIntAttribute (GraphIds::filterID);

        if (nodeId <= 0)
            return;

        if (auto* node = graph.getNodeForId (Graph::NodeID ((juce::uint32) nodeId)))
        {
            node->properties.set (FX::Ids::x, e.getDoubleAttribute (FX::Ids::x, 0.0));
            node->properties.set (FX::Ids::y, e.getDoubleAttribute (FX::Ids::y, 0.0));
            node->properties.set (FX::Ids::gain, e.getDoubleAttribute (FX::Ids::gain, 1.0));

            if (nodeId == (int) FilterGraph::audioOutputNodeId)
                chain.setProperty (FX::Ids::outputGain, e.getDoubleAttribute (FX::Ids::outputGain, 1.0), nullptr);
        }
    }

    void removeAllConnections (FilterGraph& graph)
    {
        const auto existing = graph.getConnections();

        for (auto it = existing.rbegin(); it != existing.rend(); ++it)
            graph.removeConnection (*it);
    }

    /** Adds the document's connections. Of a run of connections from one source, the first
        sets the source's input on the next node for its output 0, the others for its other
        outputs. */
    void restoreConnections (FilterGraph& graph, const juce::XmlElement& xml)
    {
        juce::uint32 previousSource = 0;
        bool inRun = false;

        for (auto* e : xml.getChildWithTagNameIterator (GraphIds::connection.toString()))
        {
            const auto source = (juce::uint32) e->getIntAttribute (GraphIds::srcFilter, 0);
            const int sourceChannel = e->getIntAttribute (GraphIds::srcChannel, 0);
            const auto destination = (juce::uint32) e->getIntAttribute (GraphIds::dstFilter, 0);
            const int destinationChannel = e->getIntAttribute (GraphIds::dstChannel, 0);

            // The framework refuses connections to absent nodes and channels out of range.
            graph.addConnection ({ { Graph::NodeID (source), sourceChannel }, { Graph::NodeID (destination), destinationChannel } });

            const bool continuesRun = inRun && source == previousSource;
            previousSource = source;
            inRun = true;

            if (auto* node = source != 0 ? graph.getNodeForId (Graph::NodeID (source)) : nullptr)
                node->properties.set (continuesRun ? GraphIds::dstChannelRight : GraphIds::dstChannelLeft, destinationChannel);
        }
    }
}

int FilterGraph::slotPositionOfNode (juce::uint32 nodeId) const
{
    for (int i = 0; i < chainTree.getNumChildren(); ++i)
        if ((juce::uint32) (int) chainTree.getChild (i).getProperty (FX::Ids::uid, -1) == nodeId)
            return i;

    return -1;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> FilterGraph::createXml (juce::StringArray* pluginNames) const
{
    auto xml = std::make_unique<juce::XmlElement> (GraphIds::filterGraph);
    writeView (*xml, routingCanvas);

    // Slot nodes by position, the fixed nodes by their own ids.
    writeConnections (*xml, getConnections(), [this] (juce::uint32 nodeId) -> int
    {
        if (isSpecialFilter (nodeId))
            return (int) nodeId;

        const int position = slotPositionOfNode (nodeId);
        return position >= 0 ? position + 1 : (int) nodeId;
    });

    writeFixedNodes (*xml, *this);

    const auto allMappings = midiLearn.getAllMappings();

    for (int position = 0; position < chainTree.getNumChildren(); ++position)
    {
        const auto slot = chainTree.getChild (position);

        if (! isOccupied (slot))
        {
            // A missing plug-in's entry goes back as it came, at the slot's place now.
            juce::String error;

            if (auto missing = KVSafeXml::parse (FX::getMissingPlugin (slot), error))
            {
                if (pluginNames != nullptr)
                    pluginNames->add (FX::getMissingPluginName (slot));

                missing->setAttribute (GraphIds::slotID, position + 1);
                xml->addChildElement (missing.release());
            }

            continue;
        }

        if (pluginNames != nullptr)
            pluginNames->add (slot.getChildWithName (FX::Ids::plugin).getProperty (FX::Ids::name).toString());

        const int nodeId = slot.getProperty (FX::Ids::uid, -1);

        if (auto* node = isSlotNodeId (nodeId) ? getNodeForId (Graph::NodeID ((juce::uint32) nodeId)) : nullptr)
            writeSlot (*xml, position, slot, *node, allMappings);
    }

    return xml;
}

//==============================================================================
void FilterGraph::fromXml (const juce::XmlElement* xml, bool hideEditors, bool spareFlag)
{
    if (xml == nullptr)
        return;

    // The whole rewiring happens under the callback lock: a block rendered between removing
    // the old connections and adding the new ones would play half a chain.
    const juce::ScopedLock sl (getCallbackLock());

    emptyChain (chainTree, spareFlag);

    readView (*xml, routingCanvas);

    std::vector<int> restoredSlots;

    for (auto* e : xml->getChildWithTagNameIterator (GraphIds::filter.toString()))
    {
        if (! isSlotElement (*e))
        {
            if (e->hasAttribute (GraphIds::filterID))
                restoreFixedNode (*this, chainTree, *e);

            continue;
        }

        const int slotId = e->getIntAttribute (GraphIds::slotID);

        if (! addSlotFromElement (chainTree, *e, hideEditors, spareFlag))
            continue;

        auto* plugin = getProcessorForNode (slotId);

        if (! restoreMappings (midiLearn, plugin, *e))
            continue;

        auto* stateElement = e->getChildByName (GraphIds::state);

        if (stateElement != nullptr && plugin != nullptr)
        {
            setPluginStateFromBase64 (slotId, stateElement->getAllSubText());
            setNodePosition (slotId, e->getDoubleAttribute (FX::Ids::x, 0.0), e->getDoubleAttribute (FX::Ids::y, 0.0));
        }

        restoredSlots.push_back (slotId);
    }

    // Restored nodes start at their saved levels rather than fading there.
    for (const int slotId : restoredSlots)
        startSlotAtSavedLevels (slotId, getValueTreeForId (slotId));

    {
        const juce::ScopedLock sl (getCallbackLock());
        outputMixer.jumpToTargets();
        removeAllConnections (*this);
    }

    restoreConnections (*this, *xml);
    updateCurrentConnections();
    triggerRebuild();
}

juce::Result FilterGraph::saveDocument (const juce::File& file, juce::StringArray* pluginNames)
{
    const auto xml = createXml (pluginNames);

    // The framework writes a temporary file and moves it into place.
    if (xml->writeTo (file, {}))
        return juce::Result::ok();

    return juce::Result::fail ("Couldn't write to the file");
}

juce::Result FilterGraph::loadDocument (const juce::File& file)
{
    // Channel presets come from other users through the library.
    juce::String error;
    const auto xml = KVSafeXml::parseFile (file, error);

    if (xml == nullptr || ! xml->hasTagName (GraphIds::filterGraph.toString()))
        return juce::Result::fail ("Not a valid filter graph file");

    fromXml (xml.get(), false, false);
    return juce::Result::ok();
}

//==============================================================================
juce::String FilterGraph::getPresetFullPath (const juce::String& name) const
{
    auto* manager = PluginsManager::getInstance();
    const auto folder = manager != nullptr ? manager->getChannelPresetsFolder() : juce::String();

    return folder + juce::File::getSeparatorString()
         + (name.endsWith (GraphIds::presetExtension) ? name : name + GraphIds::presetExtension);
}

juce::String FilterGraph::generatePresetName() const
{
    juce::String first;
    int occupied = 0;

    for (const auto& slot : chainTree)
    {
        if (! isOccupied (slot))
            continue;

        if (occupied++ == 0)
            first = slot.getChildWithName (FX::Ids::plugin).getProperty (FX::Ids::name).toString();
    }

    if (occupied == 0)
        return "New Preset";

    return occupied > 1 ? first + " + " + juce::String (occupied - 1) : first;
}

namespace
{
    /** The preset file for a name, or nothing while the channel-preset folder is unknown (no
        user record yet) or when the name would leave the folder: every preset that is written,
        renamed or deleted lies in that folder, also where links lead. */
    juce::File presetFileFor (const FilterGraph& graph, const juce::String& name)
    {
        auto* manager = PluginsManager::getInstance();
        const auto folderPath = manager != nullptr ? manager->getChannelPresetsFolder() : juce::String();

        if (! folderPath.startsWithChar ('/') || ! isSinglePathComponent (name))
            return {};

        const juce::File folder (folderPath);
        const auto file = childOf (folder, graph.getPresetFullPath (name).fromLastOccurrenceOf ("/", false, false));

        return isInside (folder, file) ? file : juce::File();
    }
}

void FilterGraph::savePreset (const juce::String& name)
{
    const auto file = presetFileFor (*this, name);

    if (file == juce::File())
        return;

    if (! file.getParentDirectory().isDirectory() && ! file.getParentDirectory().createDirectory())
        return;

    juce::StringArray names;

    if (saveDocument (file, &names).failed())
        return;

    auto* manager = PluginsManager::getInstance();
    auto* client = manager != nullptr ? manager->getInterProcessConnection() : nullptr;

    if (client == nullptr)
        return;

    std::vector<std::unique_ptr<juce::PluginDescription>> descriptions;
    juce::Array<const juce::PluginDescription*> plugins;

    for (const auto& pluginName : names)
        if (auto d = manager->descriptionForPluginForName (pluginName))
        {
            plugins.add (d.get());
            descriptions.push_back (std::move (d));
        }

    client->addFileToLib (file.getFullPathName(), plugins, nullptr);

    // The catalogue lists the new channel preset at once, as the desktop will.
    PresetsTracker::getInstance()->addPreset (std::make_shared<PresetFile> (file, plugins, false), true, nullptr);
}

void FilterGraph::loadPreset (const juce::String& name)
{
    const auto file = presetFileFor (*this, name);

    if (file != juce::File() && file.existsAsFile())
        loadDocument (file);
}

void FilterGraph::removePreset (const juce::String& name)
{
    const auto file = presetFileFor (*this, name);

    if (file != juce::File() && file.existsAsFile())
        file.deleteFile();
}

void FilterGraph::renamePreset (const juce::String& oldName, const juce::String& newName)
{
    const auto from = presetFileFor (*this, oldName);
    const auto to = presetFileFor (*this, newName);

    if (from != juce::File() && to != juce::File() && from.existsAsFile())
        from.moveFileTo (to);
}
