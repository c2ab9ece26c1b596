#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A transparent plane of small numbered round nodes that the user drags. The effect editors
    lay it over their curve displays (one node per equaliser band, the points of an envelope
    curve); the editor only moves nodes and tells its listeners, and the owners turn node
    positions into parameter values and back.

    A drag gives one nodeMoved per mouse move and one nodeFinishedMoving at the end; a move made
    in code gives nodeFinishedMoving only when asked with juce::sendNotification. A node's
    centre always lies inside the editor when it is moved. Message thread only.
*/
class XYmultiNodeEditor : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void nodeMoved (XYmultiNodeEditor*, int nodeIndex) = 0;
        virtual void nodeFinishedMoving (XYmultiNodeEditor*, int /*nodeIndex*/) {}
    };

    /** One draggable node: a 21-pixel disc in the colour of its index with the index in it. */
    class Node : public juce::Component
    {
    public:
        static constexpr int designSize = 21;

        explicit Node (int index);

        int getIndex() const noexcept                   { return index; }
        bool isDragging() const noexcept                { return dragging; }
        bool isHovered() const noexcept                 { return hovered; }

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;

    private:
        XYmultiNodeEditor* getEditor() const;

        const int index;
        bool dragging = false, hovered = false;
        juce::Point<int> dragOffset;
    };

    /** The colour of the equaliser band (0..8) that a node of that index stands for. */
    static juce::Colour getBandColour (int index);

    XYmultiNodeEditor();
    ~XYmultiNodeEditor() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    /** Replaces the nodes with nodes 0..n-1 (a negative count changes nothing). */
    void setNumNodes (int n);
    int getNumNodes() const noexcept                    { return nodes.size(); }
    Node* getNode (int index) const noexcept            { return nodes[index]; }

    /** Moves the node's centre there (clamped into the editor); juce::sendNotification alone
        tells the listeners that the node finished moving. */
    void setNodePosition (int index, juce::Point<float> centre, juce::NotificationType);
    void setNodeXPosition (int index, float x, juce::NotificationType);
    void setNodeYPosition (int index, float y, juce::NotificationType);
    juce::Point<float> getNodePosition (int index) const;
    void setNodeVisible (int index, bool visible);

    /** The clickable size of every node; the drawing keeps its own size. */
    void setNodeDiameter (int diameter);

    void nodeMoved (int index);
    void nodeFinishedMoving (int index);

private:
    friend class Node;
    juce::Point<int> clampIntoEditor (juce::Point<int>) const;
    void placeCentre (Node&, juce::Point<int> centre);

    juce::OwnedArray<Node> nodes;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XYmultiNodeEditor)
};
