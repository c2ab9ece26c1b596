#pragma once

// A node box on the routing canvas: one node of the effect-chain graph with its name, its input
// pins along the top edge and its output pins along the bottom edge, a level flash over its body
// and, for plug-in slots, a gain knob that a click opens beside it. The user drags the box,
// double-clicks it for the plug-in's window and works on the node through its context menu.
// Everything the box changes goes to the graph or to the node's slot in the chain tree.
//
// The four fixed nodes (101 audio out, 102 audio in, 103 MIDI in, 104 MIDI out) have boxes too,
// in their own colours, without a gain knob and with a one-item menu.

#include "plugin/host/ui/canvas/ChannelLevelFlashEffectComponent.h"
#include "plugin/host/ui/canvas/GainPanelSliderLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FilterGraph;
class GraphEditorPanel;
class PinComponent;

class FilterComponent : public juce::Component,
                        public juce::Slider::Listener,
                        public juce::Timer
{
public:
    FilterComponent (FilterGraph& graph, juce::uint32 nodeId);
    ~FilterComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** Reads the node and rebuilds pins, size, position and knob value. Deletes this box when
        its node has gone: the caller must not touch the box afterwards (see isNodeGone). */
    void update();

    /** Stores the zoom, closes the gain panel, rescales the pins, then update(). May delete
        this box like update(). */
    void setZoom (double newZoom);
    double getZoom() const noexcept                         { return zoom; }

    /** The connection point of a pin, in the canvas's coordinates: its horizontal centre, and
        its top edge (inputs) or bottom edge (outputs). Unchanged when there is no such pin. */
    void getPinPos (int index, bool isInput, float& x, float& y) const;

    void createVolumeControls();
    void showGainPanelForFilterComponent (bool show);
    bool isGainPanelOpen() const;

    /** The context menu of this box, as a pop-up click shows it. */
    juce::PopupMenu createContextMenu() const;

    /** Carries out a context-menu choice (0: dismissed). May delete this box. */
    void contextMenuItemChosen (int result);

    juce::uint32 getNodeId() const noexcept                 { return filterID; }
    int getNumInputPins() const noexcept                    { return numInputs; }
    int getNumOutputPins() const noexcept                   { return numOutputs; }
    int getBaseWidth() const noexcept                       { return baseWidth; }
    bool isBypassed() const noexcept                        { return bypassed; }
    bool acceptsMidi() const noexcept                       { return acceptMidi; }

    void setHighlight (bool shouldHighlight) noexcept       { highlight = shouldHighlight; }
    bool isHighlighted() const noexcept                     { return highlight; }

    juce::Slider* getGainKnob() const noexcept              { return gainKnob; }
    PinComponent* findPin (int index, bool isInput) const;
    const ChannelLevelFlashEffectComponent& getLevelFlash() const noexcept { return levelFlash; }

    /** The body rectangle at the current size and zoom. */
    juce::Rectangle<int> getBodyBounds() const;

    /** Width of the gain panel at zoom 1. */
    static constexpr int gainPanelWidth = 65;

private:
    GraphEditorPanel* getGraphPanel() const noexcept;
    void updateGraphPanel();
    void paintFixedNodeBody (juce::Graphics&, juce::Rectangle<int> body) const;
    void paintPluginBody (juce::Graphics&, juce::Rectangle<int> body) const;
    void rebuildPins (int inputs, int outputs, int audioIns, int audioOuts, bool midiIn, bool midiOut);
    int panelWidth() const noexcept;

    FilterGraph& graph;
    const juce::uint32 filterID;
    int numInputs = 0, numOutputs = 0;
    int baseWidth = 0;
    bool highlight = false;
    bool bypassed = false;
    bool acceptMidi = false;
    juce::Point<int> originalPos;
    int numIns = 0, numOuts = 0;
    bool isKnobDragging = false;
    bool moved = false;
    double zoom = 1.0;
    juce::DropShadowEffect shadow;
    juce::Slider* gainKnob = nullptr;

    // Each knob gets a skin of its own, replaced only after that knob is gone.
    std::unique_ptr<GainPanelSliderLookAndFeel> knobSkin;

    // The pins and the gain knob.
    juce::OwnedArray<juce::Component> childs;

    ChannelLevelFlashEffectComponent levelFlash;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FilterComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterComponent)
};
