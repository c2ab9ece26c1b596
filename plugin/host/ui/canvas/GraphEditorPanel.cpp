/*
 * Shows the effect graph as boxes and wires on a large holder component that scrolls inside a
 * viewport. The chain tree tells which slots need a box, while the graph supplies nodes, stored
 * positions and connections; updateComponents() brings the holder's children into line with both.
 * Positions are kept as fractions of the holder's size, so they survive a zoom, and the holder
 * must be resized before its children are rescaled. A wire being dragged belongs to
 * draggingConnector, whereas other wires and the boxes are raw children that the panel deletes by
 * hand. Boxes can also delete themselves while updating, so they are looked up again afterwards.
 */
#include "plugin/host/ui/canvas/GraphEditorPanel.h"

#include "plugin/host/FXTree.h"
#include "plugin/host/FilterGraph.h"
#include "plugin/host/ui/canvas/ConnectorComponent.h"
#include "plugin/host/ui/canvas/FilterComponent.h"
#include "plugin/host/ui/canvas/PinComponent.h"
#include "plugin/host/ui/canvas/RoutingImages.h"

using Graph = juce::AudioProcessorGraph;

// Counts wheel events since the last mouse press. It is a global, so every panel shares the one
// count.
int gWheelCounter = 0;

namespace
{
    template <typename Type, typename Fn>
    void forEachChildFromTop (juce::Component& parent, Fn&& fn)
    {
        // Walks from the topmost child down and checks the index again at each step, because fn
        // may delete children and shorten the list.
        for (int i = parent.getNumChildComponents(); --i >= 0;)
            if (i < parent.getNumChildComponents())
                if (auto* c = dynamic_cast<Type*> (parent.getChildComponent (i)))
                    fn (*c);
    }

    /** Offsets from the canvas centre at zoom 1 of the fixed nodes' first places. */
    constexpr double rowHeightTop = 47.5428581237793;
    constexpr double rowHeightBottom = 332.8;
    constexpr double audioColumn = 488.4;
    constexpr double midiColumn = 222.0;
}

//==============================================================================
RoutingHolder::RoutingHolder()
    : background (RoutingImages::routing_window_background_png())
{
}

void RoutingHolder::paint (juce::Graphics& g)
{
    g.setTiledImageFill (background, 0, 0, 1.0f);
    g.fillAll();
}

void RoutingHolder::setZoom (double zoom)
{
    // Boxes first, so the wires find their pins at the new places. A box whose node has gone
    // deletes itself on the way.
    juce::Array<juce::Component::SafePointer<FilterComponent>> boxes;
    // The boxes are collected first as safe pointers: one that deletes itself in setZoom() turns
    // null here instead of upsetting a walk over the live child list.
    forEachChildFromTop<FilterComponent> (*this, [&] (FilterComponent& box) { boxes.add (&box); });

    for (auto& box : boxes)
        if (box != nullptr)
            box->setZoom (zoom);

    forEachChildFromTop<ConnectorComponent> (*this, [zoom] (ConnectorComponent& wire) { wire.setZoom (zoom); });
}

//==============================================================================
GraphEditorPanel::GraphEditorPanel (FilterGraph& g, juce::ValueTree& tree)
    : graph (g), chainTree (tree)
{
    setOpaque (false);
    chainTree.addListener (this);

    holder = std::make_unique<RoutingHolder>();
    // JUCE does not pass presses and drags up to the parent, so the panel has to listen to the
    // holder to scroll when its empty area is dragged. The false leaves out events of the boxes
    // and wires inside it.
    holder->addMouseListener (this, false);
    holder->setSize (canvasWidth, canvasHeight);

    viewport = std::make_unique<juce::Viewport> ("Graph viewport");
    // With false the viewport does not delete the holder, which stays owned by its unique_ptr.
    viewport->setViewedComponent (holder.get(), false);
    viewport->setScrollBarsShown (false, false, false, false);
    // Puts the canvas centre in the view's top left corner. Default node places are positive
    // offsets from that centre, so they lie to the right of and below this corner.
    viewport->setViewPosition (holder->getWidth() / 2, holder->getHeight() / 2);
    addAndMakeVisible (*viewport);

    placeFixedNodes();

    // With both resets off, nodes that already have a stored position keep it.
    for (int i = 0; i < chainTree.getNumChildren(); ++i)
        updateInsertedComponent (i, false, false);

    graph.setRoutingCanvas (this);
}

GraphEditorPanel::~GraphEditorPanel()
{
    // Another panel may have registered with the graph since, and its registration must stay.
    if (graph.getRoutingCanvas() == this)
        graph.setRoutingCanvas (nullptr);

    chainTree.removeListener (this);
    holder->removeMouseListener (this);

    // The dragged wire is also a child of the holder. It has to go before the loop below, which
    // would otherwise delete it a second time.
    draggingConnector.reset();

    // Children are added as raw pointers that the holder does not own. Each one leaves its parent
    // in its destructor, so the count falls and the loop ends.
    while (holder->getNumChildComponents() > 0)
        delete holder->getChildComponent (0);

    viewport.reset();
    holder.reset();
}

void GraphEditorPanel::placeFixedNodes()
{
    for (const auto id : { FilterGraph::audioOutputNodeId, FilterGraph::audioInputNodeId,
                           FilterGraph::midiInputNodeId, FilterGraph::midiOutputNodeId })
    {
        if (graph.getNodeForId (Graph::NodeID (id)) == nullptr)
            continue;

        deleteBoxIfRenamed (id);

        if (getComponentForFilter (id) == nullptr)
            addFilterComponent (std::make_unique<FilterComponent> (graph, id));

        double x, y;
        graph.getNodePosition ((int) id, x, y);

        // A position of exactly (0, 0) stands for a node that has not been placed yet.
        if (x == 0.0 && y == 0.0)
        {
            const auto p = getDefaultFilterPosition ((int) id);
            x = p.x;
            y = p.y;
        }

        graph.setNodePosition ((int) id, x, y);

        // Looked up again because the box may have deleted itself in the setZoom() of
        // addFilterComponent(). The update makes it read the position stored just above.
        if (auto* box = getComponentForFilter (id))
            box->update();
    }
}

// Hands the box over to the holder as a raw pointer, since a box may delete itself. That can
// happen in this very setZoom() call, so the pointer must not be used after it.
void GraphEditorPanel::addFilterComponent (std::unique_ptr<FilterComponent> box)
{
    auto* added = box.release();
    holder->addAndMakeVisible (added);
    added->setZoom (zoom);
}

// Drops a box whose name differs from that of the processor now behind its node id. Callers then
// find no box for the id and build a new one, so pointers to the old box must not be held across
// this call.
void GraphEditorPanel::deleteBoxIfRenamed (juce::uint32 nodeId)
{
    auto* node = graph.getNodeForId (Graph::NodeID (nodeId));
    auto* box = getComponentForFilter (nodeId);

    if (node != nullptr && box != nullptr && box->getName() != node->getProcessor()->getName())
        delete box;
}

// Takes either one of the four fixed node ids or a slot index, and returns the place as fractions
// of the holder's size. The holder must already have its size for the current zoom.
juce::Point<double> GraphEditorPanel::getDefaultFilterPosition (int nodeIdOrSlotIndex) const
{
    double dx = audioColumn, dy;

    switch (nodeIdOrSlotIndex)
    {
        case FilterGraph::audioOutputNodeId: dy = rowHeightBottom; break;
        case FilterGraph::audioInputNodeId:  dy = rowHeightTop; break;
        case FilterGraph::midiInputNodeId:   dx = midiColumn; dy = rowHeightTop; break;
        case FilterGraph::midiOutputNodeId:  dx = midiColumn; dy = rowHeightBottom; break;
        // One row is 52 / 420 * 384, about 47.54, the same as rowHeightTop. Slot 0 gives 104 / 420
        // * 384 = 95.09, two rows below the centre, and slot 1 gives 142.63, three rows.
        default:
            // Slot i sits under the audio input, at row i + 2 (computed in single precision).
            dy = (double) ((float) ((nodeIdOrSlotIndex + 1) * 52 + 52) / 420.0f * 384.0f);
            break;
    }

    const double w = holder->getWidth(), h = holder->getHeight();

    if (w <= 0.0 || h <= 0.0)
        return { 0.5, 0.5 };

    // Zoom cancels out because the holder grows with it. For a holder 4000 wide at zoom 1, dx
    // 488.4 gives 2488.4 / 4000 = 0.622; at zoom 0.5 it is 2000 wide and 1244.2 / 2000 gives the
    // same.
    return { (w / 2.0 + zoom * dx) / w, (h / 2.0 + zoom * dy) / h };
}

//==============================================================================
FilterComponent* GraphEditorPanel::getComponentForFilter (juce::uint32 nodeId) const
{
    for (int i = holder->getNumChildComponents(); --i >= 0;)
        if (auto* box = dynamic_cast<FilterComponent*> (holder->getChildComponent (i)))
            if (box->getNodeId() == nodeId)
                return box;

    return nullptr;
}

ConnectorComponent* GraphEditorPanel::getComponentForConnection (const Graph::Connection& c) const
{
    for (int i = holder->getNumChildComponents(); --i >= 0;)
        if (auto* wire = dynamic_cast<ConnectorComponent*> (holder->getChildComponent (i)))
            if (wire->sourceFilterID == c.source.nodeID.uid && wire->destFilterID == c.destination.nodeID.uid
                && wire->sourceFilterChannel == c.source.channelIndex && wire->destFilterChannel == c.destination.channelIndex)
                return wire;

    return nullptr;
}

bool GraphEditorPanel::hasConnection (const ConnectorComponent& wire) const
{
    return graph.isConnected ({ { Graph::NodeID (wire.sourceFilterID), wire.sourceFilterChannel },
                                { Graph::NodeID (wire.destFilterID), wire.destFilterChannel } });
}

void GraphEditorPanel::updateInsertedComponent (int slotIndex, bool resetX, bool resetY)
{
    const auto slot = chainTree.getChild (slotIndex);
    const int uid = slot.getProperty (FX::Ids::uid, -1);

    // A slot gets a box only if it holds a plug-in and its uid names a node the graph really has;
    // a missing uid reads as -1 and stops here too.
    if (! slot.isValid() || ! slot.getChildWithName (FX::Ids::plugin).isValid() || uid <= 0
        || graph.getNodeForId (Graph::NodeID ((juce::uint32) uid)) == nullptr)
        return;

    const auto nodeId = (juce::uint32) uid;
    deleteBoxIfRenamed (nodeId);
    const auto defaultPosition = getDefaultFilterPosition (slotIndex);

    if (getComponentForFilter (nodeId) == nullptr)
    {
        double x, y;
        graph.getNodePosition (uid, x, y);

        // Stored before the box is built, so that its first update already finds a real place.
        if (x == 0.0 && y == 0.0)
            graph.setNodePosition (uid, defaultPosition.x, defaultPosition.y);

        addFilterComponent (std::make_unique<FilterComponent> (graph, nodeId));
    }

    if (auto* box = getComponentForFilter (nodeId))
    {
        double x, y;
        graph.getNodePosition (uid, x, y);
        // Each axis is reset on its own, and the other is written back unchanged. The setZoom()
        // that follows makes the box read the result.
        graph.setNodePosition (uid, resetX ? defaultPosition.x : x, resetY ? defaultPosition.y : y);
        box->setZoom (zoom);
    }
}

// Works in three passes: boxes missing for slots are added, existing children are refreshed or
// removed, then wires missing for connections are added. Boxes of the fixed nodes are refreshed
// here but not created; placeFixedNodes() does that.
void GraphEditorPanel::updateComponents()
{
    for (int i = 0; i < chainTree.getNumChildren(); ++i)
    {
        const auto slot = chainTree.getChild (i);
        const int uid = slot.getProperty (FX::Ids::uid, -1);

        if (! slot.getChildWithName (FX::Ids::plugin).isValid() || uid <= 0
            || graph.getNodeForId (Graph::NodeID ((juce::uint32) uid)) == nullptr)
            continue;

        deleteBoxIfRenamed ((juce::uint32) uid);

        // A new box always goes to its slot's default place.
        if (getComponentForFilter ((juce::uint32) uid) == nullptr)
        {
            addFilterComponent (std::make_unique<FilterComponent> (graph, (juce::uint32) uid));
            updateInsertedComponent (i, true, true);
        }
    }

    for (int i = holder->getNumChildComponents(); --i >= 0;)
    {
        // Deleting a box or wire may shorten the list by more than one, so the index is checked
        // before use.
        if (i >= holder->getNumChildComponents())
            continue;

        auto* child = holder->getChildComponent (i);

        if (auto* box = dynamic_cast<FilterComponent*> (child))
        {
            box->setZoom (zoom);   // deletes a box whose node has gone
        }
        else if (auto* wire = dynamic_cast<ConnectorComponent*> (child))
        {
            // The dragged wire has a loose end and is not a connection of the graph, so the test
            // below would delete it although draggingConnector owns it.
            if (wire == draggingConnector.get())
                continue;

            if (hasConnection (*wire))
                wire->setZoom (zoom);
            else
                delete wire;
        }
    }

    const auto connections = graph.getConnections();

    for (auto c = connections.rbegin(); c != connections.rend(); ++c)
    {
        auto* wire = getComponentForConnection (*c);

        // A wire already on the canvas is reused. A new one belongs to no smart pointer and lives
        // until the pass above or the destructor deletes it.
        if (wire == nullptr)
        {
            wire = new ConnectorComponent (graph);
            holder->addAndMakeVisible (wire);
        }

        wire->setZoom (zoom);
        wire->setInput (c->source.nodeID.uid, c->source.channelIndex);
        wire->setOutput (c->destination.nodeID.uid, c->destination.channelIndex);
    }
}

// Setting the unchanged zoom again makes the wires of one node follow its pins. Connections that
// have no wire yet are left for updateComponents().
void GraphEditorPanel::updateConectionsFor (juce::uint32 nodeId)
{
    for (const auto& c : graph.getConnections())
        if (c.source.nodeID.uid == nodeId || c.destination.nodeID.uid == nodeId)
            if (auto* wire = getComponentForConnection (c))
                wire->setZoom (zoom);
}

//==============================================================================
PinComponent* GraphEditorPanel::findPinAt (int x, int y) const
{
    for (int i = holder->getNumChildComponents(); --i >= 0;)
    {
        auto* box = dynamic_cast<FilterComponent*> (holder->getChildComponent (i));

        if (box == nullptr)
            continue;

        // getComponentAt() expects coordinates relative to the box, hence the subtraction. It
        // returns the deepest child at that point, and the cast lets only a pin through.
        if (auto* pin = dynamic_cast<PinComponent*> (box->getComponentAt (x - box->getX(), y - box->getY())))
            return pin;

        // Dropped on a box's body: its first input, or its second in the right half of a box
        // with two or more inputs.
        if (auto* target = dynamic_cast<FilterComponent*> (holder->getComponentAt (x, y)))
        {
            // For a box at x 100 that is 80 wide the middle is 140: a drop at 150 picks input 1, a
            // drop at 130 input 0. A single-input box gives 0 everywhere.
            const int index = (target->getNumInputPins() != 1 && target->getX() + target->getWidth() / 2 < x) ? 1 : 0;
            // getPinPos() leaves these at -1 when there is no such pin, and the lookup below then
            // asks for a point outside the box.
            float px = -1.0f, py = -1.0f;
            target->getPinPos (index, true, px, py);

            if (auto* pin = dynamic_cast<PinComponent*> (target->getComponentAt ((int) px - target->getX(), (int) py - target->getY())))
                return pin;
        }
    }

    return nullptr;
}

// Node id 0 marks the loose end: the caller passes the fixed end's node and channel and 0 for the
// other node.
void GraphEditorPanel::beginConnectorDrag (juce::uint32 sourceNode, int sourceChannel, juce::uint32 destNode, int destChannel,
                                           const juce::MouseEvent& e)
{
    auto* pressed = dynamic_cast<ConnectorComponent*> (e.originalComponent);

    if (pressed != nullptr)
    {
        // Takes ownership of the wire that was pressed. Without the test, reset() with the pointer
        // already held would delete the wire and keep a dangling pointer.
        if (pressed != draggingConnector.get())
            draggingConnector.reset (pressed);
    }
    else
    {
        draggingConnector = std::make_unique<ConnectorComponent> (graph);
    }

    draggingConnector->setInput (sourceNode, sourceChannel);
    draggingConnector->setOutput (destNode, destChannel);
    holder->addAndMakeVisible (draggingConnector.get());
    draggingConnector->setZoom (zoom);
    draggingConnector->toFront (false);

    dragConnector (e);
}

void GraphEditorPanel::dragConnector (const juce::MouseEvent& e)
{
    if (draggingConnector == nullptr)
        return;

    // The tooltip is cleared on each move and set again only while the wire is snapped to a pin it
    // can connect to.
    draggingConnector->setTooltip ({});

    auto position = e.getEventRelativeTo (holder.get()).getPosition();
    const auto s = draggingConnector->sourceFilterID, d = draggingConnector->destFilterID;
    const int sc = draggingConnector->sourceFilterChannel, dc = draggingConnector->destFilterChannel;

    if (auto* pin = findPinAt (position.x, position.y))
    {
        // The loose end is filled in only by a pin of the opposite kind. Otherwise the candidate
        // still names node 0 when canConnect() judges it.
        Graph::Connection candidate { { Graph::NodeID (s), sc }, { Graph::NodeID (d), dc } };

        if (s == 0 && ! pin->isInputPin())
            candidate = { { Graph::NodeID (pin->getNodeId()), pin->getIndex() }, { Graph::NodeID (d), dc } };
        else if (d == 0 && pin->isInputPin())
            candidate = { { Graph::NodeID (s), sc }, { Graph::NodeID (pin->getNodeId()), pin->getIndex() } };

        if (graph.canConnect (candidate))
        {
            auto* box = pin->findParentComponentOfClass<FilterComponent>();
            // Snaps the loose end to the pin's centre in holder coordinates: a pin at 10, 16 wide,
            // in a box at 200 gives 10 + 200 + 8 = 218.
            position = { pin->getX() + box->getX() + pin->getWidth() / 2, pin->getY() + box->getY() + pin->getHeight() / 2 };
            draggingConnector->setTooltip (pin->getTooltip());

            if (highlightedFilterComponent != nullptr && highlightedFilterComponent.get() != box)
            {
                highlightedFilterComponent->setHighlight (false);
                highlightedFilterComponent->repaint();
            }

            box->setHighlight (true);
            box->repaint();
            highlightedFilterComponent = box;
        }
    }
    else if (auto* box = highlightedFilterComponent.get())
    {
        box->setHighlight (false);
        box->repaint();
        highlightedFilterComponent = nullptr;
    }

    // A known source means that the destination end follows the mouse, and the other way round.
    if (s != 0)
        draggingConnector->dragEnd (position.x, position.y);
    else
        draggingConnector->dragStart (position.x, position.y);
}

void GraphEditorPanel::endDraggingConnector (const juce::MouseEvent& e)
{
    if (draggingConnector == nullptr)
        return;

    draggingConnector->setTooltip ({});

    // The ends are copied out because reset() destroys the wire. It also takes the wire off the
    // holder, so it cannot be what lies under the drop point below.
    const auto position = e.getEventRelativeTo (holder.get()).getPosition();
    const auto s = draggingConnector->sourceFilterID, d = draggingConnector->destFilterID;
    const int sc = draggingConnector->sourceFilterChannel, dc = draggingConnector->destFilterChannel;
    draggingConnector.reset();

    const auto forgetHighlight = [this]
    {
        if (auto* box = highlightedFilterComponent.get())
        {
            box->setHighlight (false);
            box->repaint();
        }

        highlightedFilterComponent = nullptr;
    };

    auto* pin = findPinAt (position.x, position.y);

    // A wire with a fixed source needs an input pin, one with a fixed destination an output pin.
    // Any other drop makes no connection, and the dragged wire is already gone.
    if (pin == nullptr || (s != 0) != pin->isInputPin())
    {
        forgetHighlight();
        return;
    }

    const Graph::Connection connection = s != 0
        ? Graph::Connection { { Graph::NodeID (s), sc }, { Graph::NodeID (pin->getNodeId()), pin->getIndex() } }
        : Graph::Connection { { Graph::NodeID (pin->getNodeId()), pin->getIndex() }, { Graph::NodeID (d), dc } };

    if (graph.addConnection (connection))
        graph.updateCurrentConnections();

    // The dragged wire no longer exists, so this creates the lasting one from the graph's
    // connections.
    updateComponents();
    forgetHighlight();
}

//==============================================================================
void GraphEditorPanel::mouseDown (const juce::MouseEvent&)
{
    // Drags are measured from the press, so the view position at that moment is their fixed base.
    const auto position = viewport->getViewPosition();
    viewPositionX = position.x;
    viewPositionY = position.y;
    // From 0, the next wheel event changes the zoom at once.
    gWheelCounter = 0;
}

void GraphEditorPanel::mouseDrag (const juce::MouseEvent& e)
{
    // Subtracting makes the canvas follow the mouse: from view position 300, a drag of 40 to the
    // right gives 260.
    viewport->setViewPosition (viewPositionX - e.getDistanceFromDragStartX(),
                               viewPositionY - e.getDistanceFromDragStartY());
}

void GraphEditorPanel::mouseUp (const juce::MouseEvent&) {}

void GraphEditorPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    Component::mouseWheelMove (e, wheel);

    // A wheel event over the canvas reaches the panel twice: up the parent chain (the viewport
    // does not scroll) and through the holder's listener registration. Count it once.
    if (e.eventComponent != this)
        return;

    // Only one event in wheelEventsPerStep moves the zoom, starting with the first after a press;
    // the others are just counted.
    if (gWheelCounter % wheelEventsPerStep == 0)
    {
        zoomStep = wheel.deltaY < 0 ? juce::jmax (minZoomStep, zoomStep - 1)
                                    : juce::jmin (maxZoomStep, zoomStep + 1);

        // At either end of the table the step stays put and the zoom is unchanged, so the
        // rescaling is skipped.
        if (zoomTable[zoomStep] != zoom)
        {
            // Read as a fraction before the resize and restored after it. A view at 500 on a 2000
            // wide holder is 0.25, which becomes 1000 once the holder is 4000 wide.
            const auto position = getRoutingViewPos (false);
            zoom = zoomTable[zoomStep];
            resizeHolderForZoom();
            holder->setZoom (zoom);
            setRoutingViewPos (position);
        }
    }

    ++gWheelCounter;
}

//==============================================================================
void GraphEditorPanel::resizeHolderForZoom()
{
    holder->setSize ((int) (canvasWidth * zoom), (int) (canvasHeight * zoom));
}

void GraphEditorPanel::setZoom (double newZoom, bool applyToChildren)
{
    // Documents come from other users: a zoom the table does not know is held to its range.
    zoom = juce::jlimit (zoomTable[0], zoomTable[maxZoomStep], newZoom);
    resizeHolderForZoom();

    // Without applyToChildren, boxes and wires keep their old scale until something like
    // updateComponents() passes them the new zoom.
    if (applyToChildren)
        holder->setZoom (zoom);
}

// Gives the view's top left corner as fractions of the holder, the form setRoutingViewPos() takes
// back. When centred is set the viewport is not consulted, and the canvas centre is returned.
juce::Point<double> GraphEditorPanel::getRoutingViewPos (bool centred) const
{
    if (centred)
        return { 0.5, 0.5 };

    const auto position = viewport->getViewPosition();
    return { position.x / (double) holder->getWidth(), position.y / (double) holder->getHeight() };
}

void GraphEditorPanel::setRoutingViewPos (juce::Point<double> p)
{
    viewport->setViewPosition ((int) (p.x * holder->getWidth()), (int) (p.y * holder->getHeight()));
}

void GraphEditorPanel::paint (juce::Graphics&) {}

void GraphEditorPanel::resized()
{
    viewport->setBounds (getLocalBounds());
}

void GraphEditorPanel::buttonClicked (juce::Button*) {}

void GraphEditorPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateComponents();
}

//==============================================================================
void GraphEditorPanel::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A gain changed in the mixer shows on the box's knob.
    if (property == FX::Ids::gain && tree.hasType (FX::Ids::fx))
    {
        // A slot without a uid reads as -1 and has no box to refresh.
        const int uid = tree.getProperty (FX::Ids::uid, -1);

        if (uid > 0)
            if (auto* box = getComponentForFilter ((juce::uint32) uid))
                box->update();
    }
}

void GraphEditorPanel::valueTreeChildOrderChanged (juce::ValueTree&, int, int)
{
    updateComponents();
}

// The graph calls the canvas itself once it has built or removed nodes.
void GraphEditorPanel::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) {}
void GraphEditorPanel::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) {}
void GraphEditorPanel::valueTreeParentChanged (juce::ValueTree&) {}
