#include <gtest/gtest.h>

#include "plugin/ui/kit/ComponentUIProxy.h"
#include "plugin/ui/kit/ExtraToolsLauncher.h"
#include "plugin/dsp/LedgerNote.h"
#include "plugin/dsp/MidiOperations.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SmallUtilitiesTestFile
{

TEST (LedgerNote, LengthsInBars)
{
    struct Case { int power; bool dotted, triplet; double bars; };
    const Case cases[] = {
        { -2, false, false, 0.25 },
        { -2, true,  false, 0.375 },
        { -2, false, true,  0.16666666666666666 },
        { -2, true,  true,  0.25 },
        { 0,  false, false, 1.0 },
        { 1,  false, false, 2.0 },
        { -4, true,  false, 0.09375 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (LedgerNote::getLengthInBars (c.power, c.dotted, c.triplet), c.bars)
            << c.power << (c.dotted ? " dotted" : "") << (c.triplet ? " triplet" : "");
}

TEST (MidiOperations, CopiesTheRangeMovedToItsStartAndStopsAfterIt)
{
    juce::MidiBuffer source;
    source.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 100);
    source.addEvent (juce::MidiMessage::noteOn (1, 61, 0.5f), 512);
    source.addEvent (juce::MidiMessage::noteOff (1, 60), 700);
    source.addEvent (juce::MidiMessage::noteOff (1, 61), 1023);
    source.addEvent (juce::MidiMessage::noteOn (1, 62, 0.5f), 1024);

    juce::MidiBuffer destination;
    destination.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 3);   // kept: not cleared

    MidiOperations::copyMidiBuffer (source, destination, 512, 512);

    std::vector<std::pair<int, int>> copied;   // position, note (or -1 for the controller)
    for (const auto metadata : destination)
    {
        const auto message = metadata.getMessage();
        copied.emplace_back (metadata.samplePosition, message.isController() ? -1 : message.getNoteNumber());
    }

    const std::vector<std::pair<int, int>> expected { { 0, 61 }, { 3, -1 }, { 188, 60 }, { 511, 61 } };
    EXPECT_EQ (copied, expected);
}

TEST (ExtraToolsLauncher, ConsumesOnlyCtrlAltCommandS)
{
    ExtraToolsLauncher launcher;
    using M = juce::ModifierKeys;
    const auto all = M::ctrlModifier | M::altModifier | M::commandModifier;

    EXPECT_TRUE (launcher.keyPressed (juce::KeyPress (83, juce::ModifierKeys (all), 0), nullptr));
    EXPECT_TRUE (launcher.keyPressed (juce::KeyPress (83, juce::ModifierKeys (all | M::shiftModifier), 0), nullptr));
    EXPECT_EQ (launcher.getNumItemsOfLastMenu(), 0);     // no tools: nothing is shown

    EXPECT_FALSE (launcher.keyPressed (juce::KeyPress (83, juce::ModifierKeys (M::altModifier), 0), nullptr));
    EXPECT_FALSE (launcher.keyPressed (juce::KeyPress (83, juce::ModifierKeys (M::ctrlModifier | M::shiftModifier), 0), nullptr));
    EXPECT_FALSE (launcher.keyPressed (juce::KeyPress (84, juce::ModifierKeys (all), 0), nullptr));
    EXPECT_FALSE (launcher.keyPressed (juce::KeyPress (83), nullptr));

#if ! JUCE_MAC
    // Off the Mac the Command modifier is the Ctrl key, so Ctrl+Alt+S is the shortcut there.
    EXPECT_TRUE (launcher.keyPressed (juce::KeyPress (83, juce::ModifierKeys (M::ctrlModifier | M::altModifier), 0), nullptr));
#endif
}

//==============================================================================
TEST (ComponentUIProxy, RegistersEachComponentOnce)
{
    juce::Component owner, a, b;
    auto* proxy = new ComponentUIProxy (owner);
    owner.setCachedComponentImage (proxy);

    proxy->registerHeavilyRepaintingComponent (&a);
    proxy->registerHeavilyRepaintingComponent (&a);
    proxy->registerHeavilyRepaintingComponent (&b);
    ASSERT_EQ (proxy->getHeavilyRepaintingComponents().size(), 2u);
    EXPECT_FALSE (proxy->getHeavilyRepaintingComponents()[0].flag);

    proxy->unregisterHeavilyRepaintingComponent (&a);
    ASSERT_EQ (proxy->getHeavilyRepaintingComponents().size(), 1u);
    EXPECT_EQ (proxy->getHeavilyRepaintingComponents()[0].component, &b);

    owner.setCachedComponentImage (nullptr);
}

TEST (ComponentUIProxy, ConnectorFollowsItsComponentThroughTheTreeAndGoesWithIt)
{
    juce::Component plain, withProxy, middle;
    auto* proxy = new ComponentUIProxy (withProxy);
    withProxy.setCachedComponentImage (proxy);

    auto meter = std::make_unique<juce::Component>();
    auto* connector = ComponentUIProxy::HeavilyRepaintingComponentConnector::createConnectorForComponent (meter.get());
    EXPECT_EQ (connector->getProxy(), nullptr);     // no proxy above it yet

    middle.addAndMakeVisible (meter.get());
    withProxy.addAndMakeVisible (middle);
    EXPECT_EQ (connector->getProxy(), proxy);
    ASSERT_EQ (proxy->getHeavilyRepaintingComponents().size(), 1u);
    EXPECT_EQ (proxy->getHeavilyRepaintingComponents()[0].component, meter.get());

    plain.addAndMakeVisible (middle);               // moved away from the proxy
    EXPECT_EQ (connector->getProxy(), nullptr);
    EXPECT_TRUE (proxy->getHeavilyRepaintingComponents().empty());

    withProxy.addAndMakeVisible (middle);
    EXPECT_EQ (proxy->getHeavilyRepaintingComponents().size(), 1u);

    meter.reset();                                  // the connector deletes itself and unregisters
    EXPECT_TRUE (proxy->getHeavilyRepaintingComponents().empty());

    withProxy.removeAllChildren();
    plain.removeAllChildren();
    withProxy.setCachedComponentImage (nullptr);
}

TEST (ComponentUIProxy, PaintsItsOwnerAsUsual)
{
    struct Filled : juce::Component
    {
        explicit Filled (juce::Colour c) : colour (c) {}
        void paint (juce::Graphics& g) override { g.fillAll (colour); }
        juce::Colour colour;
    };

    // A component with a cached image is painted through that image when its parent paints
    // (a snapshot of the component itself would skip the image), so the owner sits inside a
    // parent that paints nothing of its own.
    juce::Component parent;
    Filled owner (juce::Colours::red), child (juce::Colours::blue);
    parent.setBounds (0, 0, 8, 8);
    parent.addAndMakeVisible (owner);
    owner.setBounds (2, 2, 4, 4);
    owner.addAndMakeVisible (child);
    child.setBounds (2, 2, 2, 2);
    owner.setCachedComponentImage (new ComponentUIProxy (owner));

    const auto image = parent.createComponentSnapshot (parent.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (1, 1), juce::Colours::transparentBlack);   // outside the owner
    EXPECT_EQ (image.getPixelAt (2, 2), juce::Colours::red);                // the owner's own paint
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (4, 4), juce::Colours::blue);               // and its children
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colours::blue);

    owner.setCachedComponentImage (nullptr);
    parent.removeAllChildren();
}

} // namespace SmallUtilitiesTestFile
