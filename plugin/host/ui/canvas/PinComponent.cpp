/*
 * Draws a pin, sizes it for the current zoom and turns mouse gestures on it into wire drags. The
 * constructor fixes node, channel and direction, then derives the tooltip and the first size from
 * them. Mouse events are handed to the enclosing GraphEditorPanel, which owns the wire being
 * dragged; a pin outside such a panel ignores them.
 */
#include "plugin/host/ui/canvas/PinComponent.h"

#include "plugin/host/FilterGraph.h"
#include "plugin/host/ui/canvas/GraphEditorPanel.h"
#include "plugin/host/ui/canvas/RoutingImages.h"

namespace
{
    constexpr int midiIndex = juce::AudioProcessorGraph::midiChannelIndex;

    // Builds the text once, when the pin is made, so a later change of channel names does not
    // reach an existing pin. An unknown node gives an empty tooltip.
    juce::String tooltipFor (FilterGraph& graph, juce::uint32 nodeId, int index, bool isInput)
    {
        auto* node = graph.getNodeForId (juce::AudioProcessorGraph::NodeID (nodeId));

        if (node == nullptr)
            return {};

        // Channel names come from the hosted plug-in (or the fixed node's own processor).
        auto* processor = graph.getProcessorForNode ((int) nodeId);

        if (processor == nullptr)
            processor = node->getProcessor();

        // The per-channel names are the ones hosted plug-ins (VST3 among them) report.
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        auto name = isInput ? processor->getInputChannelName (index) : processor->getOutputChannelName (index);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        if (name.isEmpty())
        {
            // The MIDI index needs its own text, as the numbered form would call channel 4096
            // "Input 4097". Audio channels count from 1 for the user.
            if (index == midiIndex)
                name = isInput ? "Midi Input" : "Midi Output";
            else
                name = (isInput ? "Input " : "Output ") + juce::String (index + 1);
        }

        return name;
    }
}

PinComponent::PinComponent (FilterGraph& g, juce::uint32 node, int channel, bool input)
    : nodeId (node), index (channel), isInput (input), graph (g),
      image (input ? RoutingImages::routing_window_pin_in_png() : RoutingImages::routing_window_pin_out_png())
{
    setTooltip (tooltipFor (graph, nodeId, index, isInput));
    const auto size = sizeFor (zoom, isInput, 5);
    setSize (size.getWidth(), size.getHeight());
}

PinComponent::~PinComponent() = default;

bool PinComponent::isMidiPin() const noexcept
{
    return index == midiIndex;
}

// Both sides round down before the minimums apply. At zoom 1 an input pin is 5 x 5 and an output
// pin 5 x 23; at 0.4 with minimum 2 they are 2 x 2 and 2 x 9.
juce::Rectangle<int> PinComponent::sizeFor (double z, bool input, int minimumHeight)
{
    const int width = juce::jmax (2, (int) std::floor (5.0 * z));
    const int height = (int) std::floor ((input ? 5.0 : 23.0) * z);
    return { width, juce::jmax (minimumHeight, height) };
}

void PinComponent::setZoom (double newZoom)
{
    zoom = newZoom;
    const auto size = sizeFor (zoom, isInput, 2);
    setSize (size.getWidth(), size.getHeight());
    repaint();
}

void PinComponent::paint (juce::Graphics& g)
{
    if (isInput)
    {
        // Pictures are drawn unscaled, so a pin smaller than its picture shows only the top-left
        // part of it.
        g.drawImageAt (image, 0, 0);
        return;
    }

    g.setColour (isMidiPin() ? GraphEditorPanelConsts::COLOUR_CONNECTION_MIDI
                             : GraphEditorPanelConsts::COLOUR_CONNECTION_AUDIO);
    // The 5-pixel cap plus the 18-pixel picture below it make up the 23 pixels of sizeFor. At full
    // width 5 the cap is 3 wide, leaving a pixel free on either side.
    g.fillRect (1, 0, juce::jmax (2, getWidth() - 2), 5);
    g.drawImageAt (image, 0, 5);
}

void PinComponent::mouseDown (const juce::MouseEvent& e)
{
    if (auto* panel = findParentComponentOfClass<GraphEditorPanel>())
    {
        // An input pin is the destination of the new wire and an output pin its source; node id 0
        // stands for the end that is still open.
        if (isInput)
            panel->beginConnectorDrag (0, index, nodeId, index, e);
        else
            panel->beginConnectorDrag (nodeId, index, 0, index, e);
    }
}

void PinComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* panel = findParentComponentOfClass<GraphEditorPanel>())
        panel->dragConnector (e);
}

void PinComponent::mouseUp (const juce::MouseEvent& e)
{
    if (auto* panel = findParentComponentOfClass<GraphEditorPanel>())
        panel->endDraggingConnector (e);
}
