/*
 * Draws one graph connection as a curved wire and lets the user pull either end loose. The end
 * points come from the pins of the boxes on the parent panel, or from the last stored points where
 * no pin is found. A change of node, channel or position leads through update and resizeToFit to
 * resized, which rebuilds the visible path and the wider hit path. A drag removes the connection
 * from the graph and then passes every further move, and the release, to the panel.
 */
#include "plugin/host/ui/canvas/ConnectorComponent.h"

#include "plugin/host/FilterGraph.h"
#include "plugin/host/ui/canvas/FilterComponent.h"
#include "plugin/host/ui/canvas/GraphEditorPanel.h"

#include <cmath>

using Graph = juce::AudioProcessorGraph;

ConnectorComponent::ConnectorComponent (FilterGraph& g)
    : graph (g),
      levelFollower ([this]() -> Graph::Node* { return graph.getNodeForId (Graph::NodeID (sourceFilterID)); })
{
    setAlwaysOnTop (true);
    startTimer (ChannelLevelFlashEffectComponent::tickMilliseconds);
    update();
}

ConnectorComponent::~ConnectorComponent()
{
    stopTimer();
}

void ConnectorComponent::setInput (juce::uint32 sourceNode, int sourceChannel)
{
    if (sourceFilterID != sourceNode || sourceFilterChannel != sourceChannel)
    {
        sourceFilterID = sourceNode;
        sourceFilterChannel = sourceChannel;
        update();
    }
}

void ConnectorComponent::setOutput (juce::uint32 destNode, int destChannel)
{
    if (destFilterID != destNode || destFilterChannel != destChannel)
    {
        destFilterID = destNode;
        destFilterChannel = destChannel;
        update();
    }
}

void ConnectorComponent::dragStart (int x, int y)
{
    // The point given counts only while this end has no pin: getPoints overwrites it as soon as
    // the source box and pin are found.
    lastInputX = (float) x;
    lastInputY = (float) y;
    resizeToFit();
}

void ConnectorComponent::dragEnd (int x, int y)
{
    lastOutputX = (float) x;
    lastOutputY = (float) y;
    resizeToFit();
}

void ConnectorComponent::update()
{
    float x1, y1, x2, y2;
    getPoints (x1, y1, x2, y2);

    // The stored points are those of the last layout, so this also notices a box that moved while
    // the ids stayed the same.
    if (lastInputX != x1 || lastInputY != y1 || lastOutputX != x2 || lastOutputY != y2)
        resizeToFit();

    levelFollower.setChannel (sourceFilterChannel);
}

void ConnectorComponent::setZoom (double newZoom)
{
    zoom = newZoom;
    update();
}

void ConnectorComponent::getPoints (float& x1, float& y1, float& x2, float& y2) const
{
    x1 = lastInputX;
    y1 = lastInputY;
    x2 = lastOutputX;
    y2 = lastOutputY;

    if (auto* panel = findParentComponentOfClass<GraphEditorPanel>())
    {
        if (auto* source = sourceFilterID != 0 ? panel->getComponentForFilter (sourceFilterID) : nullptr)
            source->getPinPos (sourceFilterChannel, false, x1, y1);

        if (auto* destination = destFilterID != 0 ? panel->getComponentForFilter (destFilterID) : nullptr)
            destination->getPinPos (destFilterChannel, true, x2, y2);
    }
}

void ConnectorComponent::getDistancesFromEnds (int x, int y, double& fromStart, double& fromEnd) const
{
    float x1, y1, x2, y2;
    getPoints (x1, y1, x2, y2);

    const juce::Point<double> p ((double) x, (double) y);
    // The mouse point is local to the wire but the ends are in canvas coordinates, so the wire's
    // own position is subtracted from them.
    const auto origin = getPosition().toDouble();
    fromStart = p.getDistanceFrom (juce::Point<double> (x1, y1) - origin);
    fromEnd = p.getDistanceFrom (juce::Point<double> (x2, y2) - origin);
}

void ConnectorComponent::resizeToFit()
{
    float x1, y1, x2, y2;
    getPoints (x1, y1, x2, y2);

    // The margin of 4 on each side leaves room for the stroke and the arrow. Ends at (10, 20) and
    // (50, 100) give x 6, y 16, width 48 and height 88.
    const juce::Rectangle<int> bounds ((int) std::floor (juce::jmin (x1, x2)) - 4,
                                       (int) std::floor (juce::jmin (y1, y2)) - 4,
                                       (int) std::floor (std::abs (x1 - x2)) + 8,
                                       (int) std::floor (std::abs (y1 - y2)) + 8);

    // Setting equal bounds would not trigger resized, yet the same rectangle can hold another
    // curve, for instance when the ends swap sides. The paths are then rebuilt directly.
    if (bounds == getBounds())
        resized();
    else
        setBounds (bounds);

    repaint();
}

void ConnectorComponent::resized()
{
    float x1, y1, x2, y2;
    getPoints (x1, y1, x2, y2);

    lastInputX = x1;
    lastInputY = y1;
    lastOutputX = x2;
    lastOutputY = y2;

    x1 -= (float) getX();
    y1 -= (float) getY();
    x2 -= (float) getX();
    y2 -= (float) getY();

    juce::Path curve;
    curve.startNewSubPath (x1, y1);
    // Each control point shares the x of its end, so the wire leaves and enters its pins
    // vertically. From (0, 0) to (30, 100) they are (0, 33) and (30, 66).
    curve.cubicTo (x1, y1 + (y2 - y1) * 0.33f,
                   x2, y1 + (y2 - y1) * 0.66f,
                   x2, y2);

    hitPath.clear();
    // The hit outline is 8 wide against 2.5 for the drawn line, which makes a thin wire easier to
    // grab.
    juce::PathStrokeType ((float) (8.0 * zoom)).createStrokedPath (hitPath, curve);

    linePath.clear();
    juce::PathStrokeType ((float) (2.5 * zoom)).createStrokedPath (linePath, curve);

    // The arrow sits on the chord's middle, pointing along it; it keeps its size at every zoom.
    juce::Path arrow;
    arrow.addTriangle (-4.0f, 5.0f, -4.0f, -5.0f, 4.0f, 0.0f);
    // The triangle points along positive x. For a wire running straight down atan2 gives 0, so the
    // arrow turns by 90 degrees, which is downwards as y grows down the screen.
    const float angle = juce::MathConstants<float>::halfPi - std::atan2 (x2 - x1, y2 - y1);
    arrow.applyTransform (juce::AffineTransform::rotation (angle).translated ((x1 + x2) * 0.5f, (y1 + y2) * 0.5f));

    linePath.addPath (arrow);
    // With non-zero winding the overlap of arrow and line stays filled instead of being cut out.
    linePath.setUsingNonZeroWinding (true);
}

juce::Colour ConnectorComponent::getBaseColour() const
{
    using namespace GraphEditorPanelConsts;

    if (sourceFilterChannel == Graph::midiChannelIndex || destFilterChannel == Graph::midiChannelIndex)
        return COLOUR_CONNECTION_MIDI;

    return sourceFilterChannel == 0 ? COLOUR_CONNECTION_AUDIO_LEFT : COLOUR_CONNECTION_AUDIO_RIGHT;
}

juce::Colour ConnectorComponent::getWireColour() const
{
    return getBaseColour().interpolatedWith (juce::Colours::whitesmoke, levelFollower.getLevel());
}

void ConnectorComponent::paint (juce::Graphics& g)
{
    g.setColour (getWireColour());
    g.fillPath (linePath);
}

bool ConnectorComponent::hitTest (int x, int y)
{
    if (! hitPath.contains ((float) x, (float) y, 1.0f))
        return false;

    double fromStart, fromEnd;
    getDistancesFromEnds (x, y, fromStart, fromEnd);
    return fromStart > endTolerance && fromEnd > endTolerance;
}

void ConnectorComponent::timerCallback()
{
    // The follower's level changes without any change of geometry, so the wire needs its own
    // regular repaint to show the tint.
    repaint();
}

void ConnectorComponent::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
}

void ConnectorComponent::mouseDrag (const juce::MouseEvent& e)
{
    auto* panel = findParentComponentOfClass<GraphEditorPanel>();

    if (panel == nullptr)
        return;

    if (dragging)
    {
        panel->dragConnector (e);
        return;
    }

    // Until the mouse has really moved this still counts as a click, so a slight jitter does not
    // break the connection.
    if (e.mouseWasClicked())
        return;

    dragging = true;
    graph.removeConnection ({ { Graph::NodeID (sourceFilterID), sourceFilterChannel },
                              { Graph::NodeID (destFilterID), destFilterChannel } });

    double fromStart, fromEnd;
    // The end is chosen from where the button went down, not from the current position, which has
    // already moved away.
    const auto press = e.getEventRelativeTo (this).getMouseDownPosition();
    getDistancesFromEnds (press.x, press.y, fromStart, fromEnd);

    // The end nearer the press comes loose; the canvas takes this very wire as its dragged one.
    if (fromStart < fromEnd)
        panel->beginConnectorDrag (0, sourceFilterChannel, destFilterID, destFilterChannel, e);
    else
        panel->beginConnectorDrag (sourceFilterID, sourceFilterChannel, 0, destFilterChannel, e);

    graph.updateCurrentConnections();
}

void ConnectorComponent::mouseUp (const juce::MouseEvent& e)
{
    // A plain click never began a drag, so the connection is left as it was.
    if (! dragging)
        return;

    // The canvas deletes this wire there.
    if (auto* panel = findParentComponentOfClass<GraphEditorPanel>())
        panel->endDraggingConnector (e);
}
