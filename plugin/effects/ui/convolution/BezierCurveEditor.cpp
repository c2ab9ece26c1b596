/*
 * Edits a chain of quadratic curves through a child node editor that owns the positions and
 * handles the mouse. Even nodes are the ends of curves and odd nodes their control points. When a
 * node moves, nodeMoved holds it between its neighbours, repaints and only then tells the
 * listeners.
 */
#include "plugin/effects/ui/convolution/BezierCurveEditor.h"

namespace
{
    const juce::Colour COLOUR_CURVE_STROKE (125, 101, 188);
    const juce::Colour COLOUR_CURVE_FILL (124, 79, 240);
}

BezierCurveEditor::BezierCurveEditor()
{
    setSize (100, 100);
    // Clicks pass through this component itself but still reach the node editor inside it.
    setInterceptsMouseClicks (false, true);
    nodeEditor.setNumNodes (3);
    nodeEditor.setNodeDiameter (9);
    nodeEditor.addListener (this);
    addAndMakeVisible (nodeEditor);
    nodeEditor.setBounds (getLocalBounds());
    spaceNodesEqually();
}

BezierCurveEditor::~BezierCurveEditor()
{
    nodeEditor.removeListener (this);
}

void BezierCurveEditor::setNumCurves (int n)
{
    // Neighbouring curves share an end node, so n curves need 2n + 1 nodes: 3 curves give 2 * 2 +
    // 3 = 7. Zero or fewer still gives the 3 nodes of one curve.
    nodeEditor.setNumNodes (juce::jmax (n - 1, 0) * 2 + 3);
    nodeEditor.setNodeDiameter (9);
    spaceNodesEqually();
}

void BezierCurveEditor::spaceNodesEqually()
{
    const int n = nodeEditor.getNumNodes();

    for (int i = 0; i < n; ++i)
    {
        const auto value = getNodePosition (i);
        // Only x changes: three nodes land at 0, 0.5 and 1, each keeping its height.
        setNodeValue (i, { n > 1 ? (float) i / (float) (n - 1) : 0.0f, value.y }, juce::dontSendNotification);
    }
}

juce::Point<float> BezierCurveEditor::centreFor (juce::Point<float> value) const
{
    // Values count upward and pixels downward, so in a 100 by 100 area (0.5, 1) lands at (50, 0).
    return { (float) getWidth() * value.x, (float) getHeight() * (1.0f - value.y) };
}

void BezierCurveEditor::setNodeValue (int index, juce::Point<float> value, juce::NotificationType notification)
{
    nodeEditor.setNodePosition (index, centreFor (value), notification);
    repaint();
}

juce::Point<float> BezierCurveEditor::getNodePosition (int index) const
{
    const auto centre = nodeEditor.getNodePosition (index);
    // The lower limit of 1 avoids dividing by zero while the component has no size.
    const float w = (float) juce::jmax (1, getWidth() - 1), h = (float) juce::jmax (1, getHeight() - 1);
    return { centre.x / w, 1.0f - centre.y / h };
}

void BezierCurveEditor::resized()
{
    nodeEditor.setBounds (getLocalBounds());
    spaceNodesEqually();
}

void BezierCurveEditor::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const int n = nodeEditor.getNumNodes();

    juce::Path curve;
    // The outline starts and ends 300 pixels outside the component, so the closing edges at the
    // sides are not visible.
    curve.startNewSubPath (-300.0f, h);

    if (n > 0)
        curve.lineTo (nodeEditor.getNodePosition (0));

    // Each step uses a control point and an end point: with 5 nodes, 1 and 2, then 3 and 4.
    for (int k = 1; k + 1 < n; k += 2)
        curve.quadraticTo (nodeEditor.getNodePosition (k), nodeEditor.getNodePosition (k + 1));

    curve.lineTo (w + 300.0f, h);
    curve.lineTo (-300.0f, h);
    curve.closeSubPath();

    g.setColour (COLOUR_CURVE_FILL.withAlpha (0.22f));
    g.fillPath (curve);
    g.setColour (COLOUR_CURVE_STROKE);
    g.strokePath (curve, juce::PathStrokeType (1.0f));
}

void BezierCurveEditor::nodeMoved (XYmultiNodeEditor* editor, int index)
{
    if (editor != &nodeEditor)
        return;

    const int n = nodeEditor.getNumNodes();
    auto centre = nodeEditor.getNodePosition (index);

    // Between neighbours at 20 and 60, a node dragged to 75 stops at 60, so the nodes stay in
    // order from left to right.
    if (index + 1 < n)
        centre.x = juce::jmin (centre.x, nodeEditor.getNodePosition (index + 1).x);
    if (index > 0)
        centre.x = juce::jmax (centre.x, nodeEditor.getNodePosition (index - 1).x);

    // Written back without notification, as this method would otherwise be called again for its
    // own correction.
    nodeEditor.setNodePosition (index, centre, juce::dontSendNotification);
    repaint();
    listeners.call ([this] (Listener& l) { l.nodeMoved (this); });
}

void BezierCurveEditor::nodeFinishedMoving (XYmultiNodeEditor* editor, int index)
{
    if (editor == &nodeEditor)
        listeners.call ([this, index] (Listener& l) { l.nodeFinishedMoving (this, index); });
}
