#pragma once

// A wire on the routing canvas: one connection of the effect-chain graph drawn from an output pin
// to an input pin as a curve with an arrow, tinted towards white smoke by the level that flows
// out of its source node. Dragging a wire away from one of its ends removes the connection and
// hands the loose end to the canvas, which reconnects it where it is dropped. A node id of 0
// marks the loose end of a wire being dragged.

#include "plugin/host/ui/canvas/ChannelLevelFlashEffectComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FilterGraph;

class ConnectorComponent : public juce::Component,
                           public juce::SettableTooltipClient,
                           public juce::Timer
{
public:
    explicit ConnectorComponent (FilterGraph& graph);
    ~ConnectorComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    void setInput (juce::uint32 sourceNode, int sourceChannel);
    void setOutput (juce::uint32 destNode, int destChannel);

    /** Moves the loose source (start) or destination (end) end to a point of the canvas. */
    void dragStart (int x, int y);
    void dragEnd (int x, int y);

    void update();
    void setZoom (double newZoom);
    double getZoom() const noexcept                     { return zoom; }

    /** The end points in canvas coordinates: the pins' connection points where the wire lies on
        a canvas and its boxes and pins exist, else the last points. */
    void getPoints (float& x1, float& y1, float& x2, float& y2) const;

    /** Distances from a point in the wire's own coordinates to its two ends. */
    void getDistancesFromEnds (int x, int y, double& fromStart, double& fromEnd) const;

    /** The colour the wire is filled with now. */
    juce::Colour getWireColour() const;

    /** The colour of the wire's kind before the level tint. */
    juce::Colour getBaseColour() const;

    const ChannelLevelFlashEffectComponent& getLevelFollower() const noexcept { return levelFollower; }
    ChannelLevelFlashEffectComponent& getLevelFollower() noexcept             { return levelFollower; }

    juce::uint32 sourceFilterID = 0, destFilterID = 0;
    int sourceFilterChannel = 0, destFilterChannel = 0;

    /** Presses this close to an end (at any zoom) fall through to the pins below. */
    static constexpr float endTolerance = 7.0f;

private:
    void resizeToFit();

    FilterGraph& graph;
    float lastInputX = 0, lastInputY = 0, lastOutputX = 0, lastOutputY = 0;
    juce::Path linePath, hitPath;
    bool dragging = false;
    double zoom = 1.0;
    ChannelLevelFlashEffectComponent levelFollower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectorComponent)
};
