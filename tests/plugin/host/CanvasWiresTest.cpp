// Pins, wires and the level flash: tooltips, colours, what a press near a wire's end reaches,
// and how the flash follows the levels the graph's audio processing publishes.

#include "CanvasTestSupport.h"

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace CanvasWiresTestFile
{

using namespace canvastest;

namespace
{
    /** A plug-in that names none of its channels. */
    class UnnamedChannelsPlugin : public kvtest::TestPlugin
    {
    public:
        using TestPlugin::TestPlugin;
        const juce::String getInputChannelName (int) const override  { return {}; }
        const juce::String getOutputChannelName (int) const override { return {}; }
    };

    class UnnamedChannelsFormat : public kvtest::TestPluginFormat
    {
    public:
        juce::String getName() const override { return "KVUnnamed"; }

    private:
        void createPluginInstance (const juce::PluginDescription& d, double rate, int block, PluginCreationCallback callback) override
        {
            auto plugin = std::make_unique<UnnamedChannelsPlugin> (d, 1.0f, 2, true, true);
            plugin->setRateAndBufferSizeDetails (rate, block);
            callback (std::move (plugin), {});
        }
    };

    juce::PluginDescription unnamedPlugin()
    {
        auto d = kvtest::testPlugin ("Unnamed");
        d.pluginFormatName = "KVUnnamed";
        return d;
    }

    constexpr float fullScaleLevel = 0.23f + 0.492f;
}

TEST (CanvasWiresTest, PinTooltipsNameTheChannelsOrTheirNumbers)
{
    kvtest::HostSandbox sandbox;
    sandbox.manager->getFormatManager().addFormat (new UnnamedChannelsFormat());

    auto chain = kvtest::makeChain (5);
    kvtest::putPlugin (chain, 0, unnamedPlugin());
    kvtest::putPlugin (chain, 1, kvtest::testPlugin ("Named"));
    FilterGraph graph (chain, true);
    ASSERT_NE (graph.getNodeForId (Graph::NodeID (1)), nullptr);

    struct Case { juce::uint32 node; int index; bool isInput; const char* tooltip; };
    const Case cases[] = {
        { 1, 0, true, "Input 1" }, { 1, 1, true, "Input 2" },
        { 1, 0, false, "Output 1" }, { 1, 1, false, "Output 2" },
        { 1, Graph::midiChannelIndex, true, "Midi Input" }, { 1, Graph::midiChannelIndex, false, "Midi Output" },
        { 2, 0, true, "Left" }, { 2, 1, false, "Right" },
        { 77, 0, true, "" },     // no such node
    };

    for (const auto& c : cases)
        EXPECT_EQ (PinComponent (graph, c.node, c.index, c.isInput).getTooltip(), c.tooltip) << c.node << " " << c.index;
}

TEST (CanvasWiresTest, PinSizesFollowTheZoom)
{
    kvtest::HostSandbox sandbox;
    auto chain = kvtest::makeChain (1);
    FilterGraph graph (chain, true);

    struct Case { double zoom; bool isInput; int width, height; };
    const Case cases[] = {
        { 1.0, true, 5, 5 }, { 1.0, false, 5, 23 }, { 0.4, true, 2, 2 }, { 0.4, false, 2, 9 }, { 0.1, true, 2, 2 }, { 0.7, false, 3, 16 },
    };

    for (const auto& c : cases)
    {
        PinComponent pin (graph, FilterGraph::audioInputNodeId, 0, c.isInput);
        pin.setZoom (c.zoom);
        EXPECT_EQ (pin.getWidth(), c.width) << c.zoom;
        EXPECT_EQ (pin.getHeight(), c.height) << c.zoom;
    }

    // A pin is never made smaller than 5 high.
    EXPECT_EQ (PinComponent::sizeFor (0.4, true, 5).getHeight(), 5);
}

TEST (CanvasWiresTest, WiresTakeTheColourOfTheirKindAndLightenWithTheSignal)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha") });

    auto* left = f.panel->getComponentForConnection ({ { Graph::NodeID (1), 0 }, { Graph::NodeID (101), 0 } });
    auto* right = f.panel->getComponentForConnection ({ { Graph::NodeID (1), 1 }, { Graph::NodeID (101), 1 } });
    auto* midi = f.panel->getComponentForConnection ({ { Graph::NodeID (103), Graph::midiChannelIndex },
                                                       { Graph::NodeID (104), Graph::midiChannelIndex } });
    ASSERT_NE (left, nullptr);
    ASSERT_NE (right, nullptr);
    ASSERT_NE (midi, nullptr);

    EXPECT_EQ (left->getWireColour(), GraphEditorPanelConsts::COLOUR_CONNECTION_AUDIO_LEFT);
    EXPECT_EQ (right->getWireColour(), GraphEditorPanelConsts::COLOUR_CONNECTION_AUDIO_RIGHT);
    EXPECT_EQ (midi->getWireColour(), GraphEditorPanelConsts::COLOUR_CONNECTION_MIDI);

    // Signal out of node 1 on the left channel only (above full scale after the centre pan):
    // that wire lightens, the right one stays.
    kvtest::runBlock (*f.graph, { 2.0f, 0.0f });
    ASSERT_GE (f.graph->getNodeMeterValue (1, FX::Ids::meterLevel_L), 1.0);
    left->getLevelFollower().timerCallback();
    right->getLevelFollower().timerCallback();

    EXPECT_FLOAT_EQ (left->getLevelFollower().getLevel(), fullScaleLevel);
    EXPECT_EQ (left->getWireColour(), GraphEditorPanelConsts::COLOUR_CONNECTION_AUDIO_LEFT.interpolatedWith (juce::Colours::whitesmoke, fullScaleLevel));
    EXPECT_EQ (right->getWireColour(), GraphEditorPanelConsts::COLOUR_CONNECTION_AUDIO_RIGHT);

    // The painted wire shows the tint.
    const auto snapshot = f.panel->getHolder().createComponentSnapshot (left->getBounds(), true);
    bool sawTint = false;
    for (int y = 0; y < snapshot.getHeight() && ! sawTint; ++y)
        for (int x = 0; x < snapshot.getWidth() && ! sawTint; ++x)
            sawTint = snapshot.getPixelAt (x, y) == left->getWireColour();
    EXPECT_TRUE (sawTint);
}

TEST (CanvasWiresTest, APressNearAWiresEndReachesThePinBelowIt)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha") });
    f.place (1, 150, 100);
    f.place (101, 300, 300);

    auto* wire = f.panel->getComponentForConnection ({ { Graph::NodeID (1), 0 }, { Graph::NodeID (101), 0 } });
    ASSERT_NE (wire, nullptr);

    float x1, y1, x2, y2;
    wire->getPoints (x1, y1, x2, y2);
    const auto local = [wire] (float x, float y) { return juce::Point<int> ((int) x - wire->getX(), (int) y - wire->getY()); };

    // Within 7 pixels of an end the wire lets the press through; in its middle it takes it.
    EXPECT_FALSE (wire->hitTest (local (x2, y2 + 2).x, local (x2, y2 + 2).y));
    EXPECT_FALSE (wire->hitTest (local (x1, y1 - 2).x, local (x1, y1 - 2).y));
    EXPECT_TRUE (wire->hitTest (local ((x1 + x2) / 2, (y1 + y2) / 2).x, local ((x1 + x2) / 2, (y1 + y2) / 2).y));

    // A press just inside the destination pin starts a new wire from that pin.
    Pointer pointer (f.window);
    pointer.press (f.window.getLocalPoint (&f.panel->getHolder(), juce::Point<int> ((int) x2, (int) y2 + 2)));
    auto* dragging = f.panel->getDraggingConnector();
    ASSERT_NE (dragging, nullptr);
    EXPECT_NE (dragging, wire);
    EXPECT_EQ (dragging->sourceFilterID, 0u);
    EXPECT_EQ (dragging->destFilterID, 101u);
    pointer.release();

    EXPECT_TRUE (kvtest::hasConnection (*f.graph, 1, 0, 101, 0));
    EXPECT_EQ (f.panel->getDraggingConnector(), nullptr);
}

//==============================================================================
TEST (CanvasWiresTest, TheFlashRisesAtOnceAndFallsByASharePerTick)
{
    struct Case { float raw; float expected; };
    const Case targets[] = {
        { 1.0f, fullScaleLevel }, { 3.0f, fullScaleLevel }, { -0.5f, 0.0f }, { 0.00005f, 0.00005f }, { 0.5f, 0.23f + 0.246f },
    };

    for (const auto& c : targets)
        EXPECT_FLOAT_EQ (ChannelLevelFlashEffectComponent::targetFor (c.raw), c.expected) << c.raw;

    // After the signal stops: 0.722, 0.520, 0.374, 0.269, 0.194 ... below 0.0002 after 25 ticks.
    float level = ChannelLevelFlashEffectComponent::nextLevel (0.0f, fullScaleLevel);
    const float expected[] = { 0.722f, 0.520f, 0.374f, 0.269f, 0.194f };

    for (float e : expected)
    {
        EXPECT_NEAR (level, e, 0.0006f);
        level = ChannelLevelFlashEffectComponent::nextLevel (level, 0.0f);
    }

    level = fullScaleLevel;
    int ticks = 0;
    while (level >= 0.0002f)
    {
        level = ChannelLevelFlashEffectComponent::nextLevel (level, 0.0f);
        ++ticks;
    }
    EXPECT_EQ (ticks, 25);
}

TEST (CanvasWiresTest, TheFlashFollowsTheNodesPublishedLevels)
{
    kvtest::HostSandbox sandbox;
    auto chain = kvtest::makeChain (5);
    kvtest::putPlugin (chain, 0, kvtest::testPlugin ("Alpha", 1.0f, 2, "o"));
    FilterGraph graph (chain, true);
    graph.configureChannelsAndPrepareToPlay (2, 2, 44100.0, 512, nullptr);
    kvtest::settle (graph);

    bool nodeGone = false;
    const auto getter = [&] (juce::uint32 id) -> ChannelLevelFlashEffectComponent::NodeGetter
    {
        return [&graph, &nodeGone, id]() -> Graph::Node* { return nodeGone ? nullptr : graph.getNodeForId (Graph::NodeID (id)); };
    };

    ChannelLevelFlashEffectComponent both (getter (1)), left (getter (1)), right (getter (1)), midiOut (getter (104));
    left.setChannel (0);
    right.setChannel (1);
    midiOut.setChannel (ChannelLevelFlashEffectComponent::midiChannel);
    const auto tickAll = [&] { for (auto* c : { &both, &left, &right, &midiOut }) c->timerCallback(); };

    // Left above full scale, right silent; the plug-in makes MIDI, which reaches node 104.
    kvtest::runBlock (graph, { 2.0f, 0.0f });
    const auto meterLeft = (float) graph.getNodeMeterValue (1, FX::Ids::meterLevel_L);
    ASSERT_GE (meterLeft, 1.0f);
    tickAll();
    EXPECT_FLOAT_EQ (left.getLevel(), fullScaleLevel);
    EXPECT_FLOAT_EQ (right.getLevel(), 0.0f);
    EXPECT_FLOAT_EQ (both.getLevel(), ChannelLevelFlashEffectComponent::targetFor (meterLeft * 0.5f));
    EXPECT_FLOAT_EQ (midiOut.getLevel(), 0.23f + 0.492f * 0.23f);

    // Silence: the left flash falls by 28 % of its distance per tick.
    kvtest::runBlock (graph, { 0.0f, 0.0f });
    tickAll();
    EXPECT_NEAR (left.getLevel(), 0.520f, 0.0006f);
    tickAll();
    EXPECT_NEAR (left.getLevel(), 0.374f, 0.0006f);

    // A node that has gone freezes the flash.
    nodeGone = true;
    tickAll();
    EXPECT_NEAR (left.getLevel(), 0.374f, 0.0006f);
}

TEST (CanvasWiresTest, FlashesReadWhileTheAudioThreadRendersWithoutEitherWaiting)
{
    CanvasFixture f ({ kvtest::testPlugin ("Alpha"), kvtest::testPlugin ("Beta") });
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };

    // The audio side renders a fixed number of blocks; the views keep ticking meanwhile.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        for (int i = 0; i < 3000; ++i)
        {
            buffer.clear();
            buffer.setSample (0, i % 64, (i % 3) == 0 ? 1.0f : 0.25f);
            f.graph->processBlockThreadSafe (buffer, midi, false);
            ++blocks;
        }
        done = true;
    });

    int ticks = 0;
    while (! done)
    {
        for (auto* c : f.panel->getHolder().getChildren())
        {
            if (auto* wire = dynamic_cast<ConnectorComponent*> (c))
                wire->getLevelFollower().timerCallback();
        }
        ++ticks;
    }

    audio.join();
    EXPECT_EQ (blocks.load(), 3000);
    EXPECT_GT (ticks, 0);

    // What the last blocks published shows on the wires out of the slots.
    auto* wire = f.panel->getComponentForConnection ({ { Graph::NodeID (1), 0 }, { Graph::NodeID (2), 0 } });
    ASSERT_NE (wire, nullptr);
    wire->getLevelFollower().timerCallback();
    EXPECT_GE (wire->getLevelFollower().getLevel(), 0.23f);
}

} // namespace CanvasWiresTestFile
