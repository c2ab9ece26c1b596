/*
 * Shows numbered, coloured nodes that are dragged inside an area, and reports their moves to
 * listeners. A node turns mouse events into a new centre, has the editor clamp and place it, then
 * calls nodeMoved during the drag and nodeFinishedMoving on release. Positions set by code take
 * the same clamping and placing. A node's bounds are the only record of its position, in whole
 * editor pixels.
 */
#include "plugin/ui/kit/XYmultiNodeEditor.h"

#include "plugin/effects/ui/look/WendyFont.h"

juce::Colour XYmultiNodeEditor::getBandColour (int index)
{
    static const juce::Colour colours[] = {
        { 232, 232, 232 }, { 252, 66, 27 }, { 43, 192, 214 }, { 249, 229, 18 }, { 202, 69, 231 },
        { 51, 213, 101 },  { 246, 148, 37 }, { 83, 109, 255 }, { 232, 232, 232 }
    };

    // The equaliser has nine bands; other indices (an envelope's points) take the last colour.
    return colours[juce::jlimit (0, (int) std::size (colours) - 1, index)];
}

//==============================================================================
XYmultiNodeEditor::Node::Node (int i) : index (i)
{
    setSize (designSize, designSize);
    setInterceptsMouseClicks (true, false);
}

XYmultiNodeEditor* XYmultiNodeEditor::Node::getEditor() const
{
    return dynamic_cast<XYmultiNodeEditor*> (getParentComponent());
}

void XYmultiNodeEditor::Node::paint (juce::Graphics& g)
{
    const auto colour = getBandColour (index);
    g.setColour (colour.withAlpha (0.4f));
    g.fillEllipse (0.0f, 0.0f, (float) designSize, (float) designSize);
    g.setColour (colour);
    g.fillEllipse (5.0f, 5.0f, 11.0f, 11.0f);
    g.setColour (juce::Colours::black);
    g.setFont (WendyFont::getFont (14.0f));
    g.drawText (juce::String (index), 5, 5, 11, 11, juce::Justification::centred, false);
}

void XYmultiNodeEditor::Node::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    toFront (false);
    // How far from the node's centre it was grabbed; without it the node would jump to the mouse.
    // Grabbing a node 20 wide at (14, 8) gives (4, -2), so a mouse at (104, 58) in the editor puts
    // the centre at (100, 60).
    dragOffset = { e.x - getWidth() / 2, e.y - getHeight() / 2 };
}

void XYmultiNodeEditor::Node::mouseDrag (const juce::MouseEvent& e)
{
    auto* editor = getEditor();

    if (! dragging || editor == nullptr)
        return;

    // Measured in the editor, since the node itself moves under the mouse.
    const auto inEditor = e.getEventRelativeTo (editor).getPosition();
    editor->placeCentre (*this, editor->clampIntoEditor (inEditor - dragOffset));
    editor->nodeMoved (index);
}

void XYmultiNodeEditor::Node::mouseUp (const juce::MouseEvent&)
{
    dragging = false;

    // A click without a drag is reported as well.
    if (auto* editor = getEditor())
        editor->nodeFinishedMoving (index);
}

void XYmultiNodeEditor::Node::mouseEnter (const juce::MouseEvent&)  { hovered = true;  repaint(); }
void XYmultiNodeEditor::Node::mouseExit (const juce::MouseEvent&)   { hovered = false; repaint(); }

//==============================================================================
XYmultiNodeEditor::XYmultiNodeEditor()
{
    setSize (100, 60);
    // The empty area lets clicks through to what lies behind; the nodes still take theirs.
    setInterceptsMouseClicks (false, true);
}

XYmultiNodeEditor::~XYmultiNodeEditor()
{
    removeAllChildren();
}

void XYmultiNodeEditor::addListener (Listener* l)
{
    listeners.addIfNotAlreadyThere (l);
}

void XYmultiNodeEditor::removeListener (Listener* l)
{
    listeners.removeFirstMatchingValue (l);
}

void XYmultiNodeEditor::setNumNodes (int n)
{
    if (n < 0)
        return;

    // The nodes are detached before they are deleted. The new ones start at the top left, with
    // earlier positions and visibility lost; 0 leaves the editor empty.
    removeAllChildren();
    nodes.clear();

    for (int i = 0; i < n; ++i)
        addAndMakeVisible (nodes.add (new Node (i)));
}

juce::Point<int> XYmultiNodeEditor::clampIntoEditor (juce::Point<int> p) const
{
    // Limits the centre, not the outline, so a node may hang over the edge by half. An editor of
    // 100 x 60 allows 0..99 and 0..59; the inner jmax keeps the upper limit from going below 0
    // when the editor has no size.
    return { juce::jlimit (0, juce::jmax (0, getWidth() - 1), p.x),
             juce::jlimit (0, juce::jmax (0, getHeight() - 1), p.y) };
}

void XYmultiNodeEditor::placeCentre (Node& node, juce::Point<int> centre)
{
    // Halves the size in whole numbers, exactly as getNodePosition does, so a centre reads back
    // unchanged: with a width of 21, 50 gives a left edge of 40, and 40 + 10 is 50 again.
    node.setTopLeftPosition (centre.x - node.getWidth() / 2, centre.y - node.getHeight() / 2);
}

void XYmultiNodeEditor::setNodePosition (int index, juce::Point<float> centre, juce::NotificationType notification)
{
    auto* node = nodes[index];

    if (node == nullptr)
        return;

    // Fractions are cut off, so 12.9 becomes 12 and a later getNodePosition returns 12.
    placeCentre (*node, clampIntoEditor ({ (int) centre.x, (int) centre.y }));

    // Only the plain kind: the synchronous and asynchronous kinds stay silent.
    if (notification == juce::sendNotification)
        for (auto* l : listeners)
            l->nodeFinishedMoving (this, index);
}

void XYmultiNodeEditor::setNodeXPosition (int index, float x, juce::NotificationType notification)
{
    // For an unknown index the other coordinate reads as 0, but setNodePosition then does nothing.
    setNodePosition (index, { x, getNodePosition (index).y }, notification);
}

void XYmultiNodeEditor::setNodeYPosition (int index, float y, juce::NotificationType notification)
{
    setNodePosition (index, { getNodePosition (index).x, y }, notification);
}

juce::Point<float> XYmultiNodeEditor::getNodePosition (int index) const
{
    auto* node = nodes[index];

    if (node == nullptr)
        return {};

    return { (float) (node->getX() + node->getWidth() / 2), (float) (node->getY() + node->getHeight() / 2) };
}

void XYmultiNodeEditor::setNodeVisible (int index, bool visible)
{
    if (auto* node = nodes[index])
        node->setVisible (visible);
}

void XYmultiNodeEditor::setNodeDiameter (int diameter)
{
    for (auto* node : nodes)
        node->setSize (diameter, diameter);
}

void XYmultiNodeEditor::nodeMoved (int index)
{
    for (auto* l : listeners)
        l->nodeMoved (this, index);
}

void XYmultiNodeEditor::nodeFinishedMoving (int index)
{
    for (auto* l : listeners)
        l->nodeFinishedMoving (this, index);
}
