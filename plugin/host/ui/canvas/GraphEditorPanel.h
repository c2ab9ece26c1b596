#pragma once

// The routing canvas: the graph editor of an effect chain. Every node of the effect-chain graph
// shows as a node box and every connection as a wire on a large tiled background, which the user
// pans by dragging and zooms with the mouse wheel (0.4 to 1.0, one step per five wheel events
// after a press); dragging from pins and wires makes and changes connections.
//
// GraphEditorPanel is laid out in the host editor document; a viewport "Graph viewport" fills it
// and shows the RoutingHolder, the canvas proper that holds every box and wire. The panel
// attaches itself to its graph as the graph's canvas (FilterGraph::setRoutingCanvas) for its
// whole life, so the graph reaches it after it has changed nodes or connections. The panes of
// the document reach the graph through getGraph().

#include "plugin/host/RoutingCanvas.h"
#include "plugin/host/ui/canvas/GraphEditorPanelConsts.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FilterGraph;
class FilterComponent;
class ConnectorComponent;
class PinComponent;

/** The canvas proper: the tiled background, parent of every box and wire. */
class RoutingHolder : public juce::Component
{
public:
    RoutingHolder();

    void paint (juce::Graphics&) override;

    /** Rescales every node box, then every wire. */
    void setZoom (double zoom);

private:
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoutingHolder)
};

/** Counts wheel events of every canvas of the process; a press on a canvas sets it to 0. */
extern int gWheelCounter;

class GraphEditorPanel : public juce::Component,
                         public juce::Button::Listener,
                         public juce::ValueTree::Listener,
                         public juce::ChangeListener,
                         public RoutingCanvas
{
public:
    GraphEditorPanel (FilterGraph& graph, juce::ValueTree& chainTree);
    ~GraphEditorPanel() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeParentChanged (juce::ValueTree&) override;

    //==============================================================================
    // What the graph calls.
    void updateComponents() override;
    void updateInsertedComponent (int slotIndex, bool resetX, bool resetY) override;
    juce::Point<double> getRoutingViewPos (bool centred) const override;
    void setRoutingViewPos (juce::Point<double> position) override;
    void setZoom (double newZoom, bool applyToChildren) override;
    double getZoom() const override                     { return zoom; }

    //==============================================================================
    // What the boxes, pins and wires call.
    FilterComponent* getComponentForFilter (juce::uint32 nodeId) const;
    ConnectorComponent* getComponentForConnection (const juce::AudioProcessorGraph::Connection&) const;
    PinComponent* findPinAt (int x, int y) const;
    void updateConectionsFor (juce::uint32 nodeId);

    void beginConnectorDrag (juce::uint32 sourceNode, int sourceChannel, juce::uint32 destNode, int destChannel,
                             const juce::MouseEvent&);
    void dragConnector (const juce::MouseEvent&);
    void endDraggingConnector (const juce::MouseEvent&);

    //==============================================================================
    FilterGraph& getGraph() const noexcept              { return graph; }
    RoutingHolder& getHolder() const noexcept           { return *holder; }
    juce::Viewport& getViewport() const noexcept        { return *viewport; }
    ConnectorComponent* getDraggingConnector() const noexcept { return draggingConnector.get(); }
    int getZoomStep() const noexcept                    { return zoomStep; }

    /** The node's default place as proportions of the canvas: the fixed nodes by their id,
        a slot by its index in the chain. */
    juce::Point<double> getDefaultFilterPosition (int nodeIdOrSlotIndex) const;

    /** Canvas size at zoom 1. */
    static constexpr int canvasWidth = 4440, canvasHeight = 1920;

    /** Wheel zoom steps; the wheel moves between minZoomStep and maxZoomStep. */
    static constexpr double zoomTable[] = { 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0 };
    static constexpr int minZoomStep = 3, maxZoomStep = 9;
    static constexpr int wheelEventsPerStep = 5;

private:
    void addFilterComponent (std::unique_ptr<FilterComponent> box);
    void deleteBoxIfRenamed (juce::uint32 nodeId);
    void placeFixedNodes();
    void resizeHolderForZoom();
    bool hasConnection (const ConnectorComponent&) const;

    FilterGraph& graph;
    std::unique_ptr<ConnectorComponent> draggingConnector;
    juce::ValueTree chainTree;
    juce::WeakReference<FilterComponent> highlightedFilterComponent;
    int viewPositionX = 0, viewPositionY = 0;
    std::unique_ptr<RoutingHolder> holder;
    std::unique_ptr<juce::Viewport> viewport;
    double zoom = 1.0;
    int zoomStep = maxZoomStep;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphEditorPanel)
};
