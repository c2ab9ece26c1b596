#pragma once

// The routing canvas on a real effect-chain graph of test plug-ins, shown in a real window under
// Xvfb, and a pointer that sends mouse and wheel events through the window's peer, the way the
// windowing system does (so drags, original components and listener registrations behave as
// for a user).

#include "plugin/host/ui/canvas/ConnectorComponent.h"
#include "plugin/host/ui/canvas/FilterComponent.h"
#include "plugin/host/ui/canvas/GraphEditorPanel.h"
#include "plugin/host/ui/canvas/PinComponent.h"
#include "HostTestSupport.h"
#include "support/PeerPointer.h"

#include <gtest/gtest.h>

namespace canvastest
{
    using Graph = juce::AudioProcessorGraph;

    /** A graph over a five-slot chain, and its canvas in a 656 x 414 window (the size the host
        editor document gives it). */
    struct CanvasFixture
    {
        explicit CanvasFixture (std::initializer_list<juce::PluginDescription> plugins = {})
        {
            // The descriptions were made before this sandbox's plug-in manager: it learns them
            // here, as a scanned plug-in is known, so documents can name them.
            int index = 0;
            for (const auto& d : plugins)
            {
                sandbox.manager->getExternalPluginList().addType (d);
                kvtest::putPlugin (chain, index++, d);
            }

            graph = std::make_unique<FilterGraph> (chain, true);
            graph->configureChannelsAndPrepareToPlay (2, 2, 44100.0, 512, nullptr);
            kvtest::settle (*graph);

            window.setSize (656, 414);
            panel = std::make_unique<GraphEditorPanel> (*graph, chain);
            panel->setBounds (window.getLocalBounds());
            window.addAndMakeVisible (*panel);
            window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            window.setVisible (true);
            panel->updateComponents();
        }

        ~CanvasFixture()
        {
            window.removeFromDesktop();
            panel.reset();
            graph.reset();
        }

        FilterComponent* box (juce::uint32 nodeId) const     { return panel->getComponentForFilter (nodeId); }

        /** A box's pin, by channel index and direction. */
        PinComponent* pin (juce::uint32 nodeId, int index, bool isInput) const
        {
            auto* b = box (nodeId);
            return b != nullptr ? b->findPin (index, isInput) : nullptr;
        }

        /** A point of a component in the window's (and the panel's) coordinates. */
        juce::Point<int> inWindow (juce::Component& c, juce::Point<int> local) const
        {
            return window.getLocalPoint (&c, local);
        }

        juce::Point<int> centreOf (juce::Component& c) const
        {
            return inWindow (c, c.getLocalBounds().getCentre());
        }

        /** Moves a node's centre to an offset from the view's top-left (zoom 1) and lets the
            canvas follow. */
        void place (juce::uint32 nodeId, int dx, int dy)
        {
            const auto view = panel->getViewport().getViewPosition();
            const auto& holder = panel->getHolder();
            graph->setNodePosition ((int) nodeId, (view.x + dx) / (double) holder.getWidth(),
                                    (view.y + dy) / (double) holder.getHeight());
            panel->updateComponents();
        }

        int numWires() const
        {
            int n = 0;
            for (auto* c : panel->getHolder().getChildren())
                n += dynamic_cast<ConnectorComponent*> (c) != nullptr ? 1 : 0;
            return n;
        }

        kvtest::HostSandbox sandbox;
        juce::ValueTree chain = kvtest::makeChain (5);
        std::unique_ptr<FilterGraph> graph;
        juce::Component window;
        std::unique_ptr<GraphEditorPanel> panel;
    };

    /** Mouse and wheel events through a top-level component's peer. */
    using Pointer = kvtest::PeerPointer;
}
