#pragma once

// What the effect-chain graph asks of the routing canvas that shows it: bring the node boxes and
// wires in step after nodes or connections changed, and read or set the view that a saved
// document keeps. The canvas of the host editor attaches itself to its graph while it exists
// (FilterGraph::setRoutingCanvas); the graph works the same without one.

#include <juce_graphics/juce_graphics.h>

class RoutingCanvas
{
public:
    virtual ~RoutingCanvas() = default;

    /** Boxes and wires in step with the graph's nodes and connections. */
    virtual void updateComponents() = 0;

    /** Creates or places the box of the chain's slot at slotIndex. */
    virtual void updateInsertedComponent (int slotIndex, bool resetX, bool resetY) = 0;

    /** The view's top-left as proportions of the canvas size; (0.5, 0.5) when centred. */
    virtual juce::Point<double> getRoutingViewPos (bool centred) const = 0;
    virtual void setRoutingViewPos (juce::Point<double> position) = 0;

    virtual void setZoom (double zoom, bool applyToChildren) = 0;
    virtual double getZoom() const = 0;
};
