#pragma once

#include "plugin/ui/kit/XYmultiNodeEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    An envelope drawn as joined quadratic curves through draggable nodes: node 0, then for each
    curve a control node and an end node. Node values are normalised (x 0 at the left to 1 at
    the right, y 0 at the bottom to 1 at the top); a dragged node never passes its neighbours.
*/
class BezierCurveEditor : public juce::Component,
                          public XYmultiNodeEditor::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void nodeMoved (BezierCurveEditor*) {}
        virtual void nodeFinishedMoving (BezierCurveEditor*, int /*index*/) {}
    };

    BezierCurveEditor();
    ~BezierCurveEditor() override;

    /** max(n - 1, 0) * 2 + 3 nodes, spaced equally. */
    void setNumCurves (int n);
    int getNumNodes() const noexcept        { return nodeEditor.getNumNodes(); }
    void spaceNodesEqually();

    void setNodeValue (int index, juce::Point<float> value, juce::NotificationType);
    juce::Point<float> getNodePosition (int index) const;

    void addListener (Listener* l)          { listeners.add (l); }
    void removeListener (Listener* l)       { listeners.remove (l); }

    void paint (juce::Graphics&) override;
    void resized() override;

    void nodeMoved (XYmultiNodeEditor*, int index) override;
    void nodeFinishedMoving (XYmultiNodeEditor*, int index) override;

    XYmultiNodeEditor& getNodeEditor() noexcept  { return nodeEditor; }

private:
    juce::Point<float> centreFor (juce::Point<float> value) const;

    XYmultiNodeEditor nodeEditor;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (BezierCurveEditor)
};
