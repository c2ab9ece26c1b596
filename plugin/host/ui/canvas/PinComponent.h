#pragma once

// A connection point of a node box on the routing canvas: one per audio input and output
// channel of the node's processor, plus a MIDI input and a MIDI output pin (channel index
// 4096). Pressing on a pin starts a new wire whose far end follows the pointer; the canvas
// finds the pin it ends on and adds the connection.

#include <juce_gui_basics/juce_gui_basics.h>

class FilterGraph;

class PinComponent : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    PinComponent (FilterGraph& graph, juce::uint32 nodeId, int index, bool isInput);
    ~PinComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    void setZoom (double newZoom);
    double getZoom() const noexcept                     { return zoom; }

    juce::uint32 getNodeId() const noexcept             { return nodeId; }
    int getIndex() const noexcept                       { return index; }
    bool isInputPin() const noexcept                    { return isInput; }
    bool isMidiPin() const noexcept;

    /** The pin's size at a zoom: at least 2 wide, and at least minimumHeight high (5 when the
        pin is made, 2 after a zoom change). */
    static juce::Rectangle<int> sizeFor (double zoom, bool isInput, int minimumHeight);

private:
    const juce::uint32 nodeId;
    const int index;
    const bool isInput;
    FilterGraph& graph;
    juce::Image image;
    double zoom = 1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PinComponent)
};
