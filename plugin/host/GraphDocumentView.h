#pragma once

// What the effect-chain graph asks of the host editor document that shows it: show the preset
// record the graph has just made active, and give the window in which the graph shows the
// document apart from the host's own editor (the routing window). The document attaches itself
// for its lifetime (FilterGraph::setGraphComponent); the graph works the same without one.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GraphDocumentView
{
public:
    virtual ~GraphDocumentView() = default;

    /** The graph made a catalogue record its active preset (FilterGraph::getActivePreset). */
    virtual void presetFileLoaded() = 0;

    /** A new routing window that shows this document without owning it. */
    virtual std::unique_ptr<juce::DocumentWindow> createRoutingWindow (const juce::ValueTree& chainTree) = 0;
};
