// The CHANNEL and MIXER panes of the host editor on a real chain and graph: filling, emptying,
// bypassing and reordering slots, the growth rule that keeps an empty slot at hand, the mixer's
// strips, its Output fader, and solo and mute kept apart from the user's own bypass.

#include "plugin/host/PluginUIWindow.h"
#include "plugin/host/ui/ChannelsList.h"
#include "plugin/host/ui/GraphDocumentComponent.h"
#include "plugin/host/ui/MixerList.h"
#include "plugin/host/ui/MixerSoloMute.h"

#include "HostTestSupport.h"
#include "HostViewsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PanesChannelAndMixerTestFile
{

namespace
{
    struct ChainPanes : public ::testing::Test
    {
        ChainPanes()   { PluginUIWindow::setWindowsEnabled (false); }
        ~ChainPanes() override { PluginUIWindow::setWindowsEnabled (windowsWereEnabled); }

        void fill (std::initializer_list<const char*> names)
        {
            int index = 0;
            for (auto* name : names)
                kvtest::putPlugin (chain, index++, kvtest::testPlugin (name));
        }

        juce::String pluginIn (int slot) const
        {
            return chain.getChild (slot).getChildWithName (FX::Ids::plugin).getProperty (FX::Ids::name).toString();
        }

        const bool windowsWereEnabled = PluginUIWindow::areWindowsEnabled();
        kvtest::HostSandbox sandbox;
        juce::ValueTree chain = kvtest::makeChain (5);
        FilterGraph graph { chain, true };
    };

    juce::ModifierKeys withLeft (int extra)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra);
    }
}

TEST_F (ChainPanes, ChannelPaneFillsEmptiesBypassesAndOpensWindows)
{
    ChannelsList pane (chain, 199, 32, false);
    fill ({ "Delay", "Echo", "Fuzz" });

    ASSERT_EQ (pane.getNumButtons(), 5);
    EXPECT_EQ (pane.getButton (0)->getButtonText(), "Delay||KVTest");
    EXPECT_EQ (pane.getButton (3)->getButtonText(), "");
    EXPECT_EQ (pane.getButton (2)->getName(), "3");

    // Alt-click bypasses and frames the name; again un-bypasses.
    kvtest::clickOn (pane, *pane.getButton (0), 40, 16, withLeft (juce::ModifierKeys::altModifier));
    EXPECT_TRUE (FX::getBypassed (chain.getChild (0)));
    EXPECT_EQ (pane.getButton (0)->getButtonText(), "*Delay*||KVTest");
    kvtest::clickOn (pane, *pane.getButton (0), 40, 16, withLeft (juce::ModifierKeys::altModifier));
    EXPECT_EQ (pane.getButton (0)->getButtonText(), "Delay||KVTest");

    // A plain click opens the plug-in's window through the slot's flag.
    kvtest::clickOn (pane, *pane.getButton (2), 40, 16);
    EXPECT_TRUE (FX::getEditorVisible (chain.getChild (2)));

    // The delete mark empties the slot without a question; on an empty slot it does nothing.
    kvtest::clickOn (pane, *pane.getButton (1), 199 - 10, 16);
    EXPECT_EQ (chain.getChild (1).getNumChildren(), 0);
    EXPECT_EQ (pane.getButton (1)->getButtonText(), "");
    EXPECT_EQ (graph.getProcessorForNode (2), nullptr);
    kvtest::clickOn (pane, *pane.getButton (1), 199 - 10, 16);
    EXPECT_EQ (chain.getNumChildren(), 5);

    // A click on an empty slot opens the add-plug-in menu asynchronously; so does a
    // control-click on a filled one.
    EXPECT_FALSE (kvtest::closeShownMenus());
    kvtest::clickOn (pane, *pane.getButton (1), 40, 16);
    EXPECT_TRUE (kvtest::closeShownMenus());
    kvtest::clickOn (pane, *pane.getButton (0), 40, 16, withLeft (juce::ModifierKeys::commandModifier));
    EXPECT_TRUE (kvtest::closeShownMenus());
    kvtest::pumpFor (20);
    EXPECT_EQ (pluginIn (0), "Delay");
}

TEST_F (ChainPanes, FillingTheLastEmptySlotAppendsSlotSixInEveryPane)
{
    ChannelsList pane (chain, 199, 32, false);
    MixerList mixer (chain, 80, 160, false);
    fill ({ "A", "B", "C", "D" });

    juce::OwnedArray<juce::PluginDescription> builtIns;
    const auto menu = ChannelsList::createPluginMenu (false, builtIns);
    ASSERT_GT (builtIns.size(), 0);
    EXPECT_TRUE (kvtest::describeMenu (menu).startsWith ("100000 " + builtIns[0]->name));

    // Dismissing or item 1 changes nothing; a built-in fills the slot with its window open.
    ChannelsList::addChosenPlugin (chain, 4, 0, builtIns);
    ChannelsList::addChosenPlugin (chain, 4, 1, builtIns);
    EXPECT_EQ (chain.getNumChildren(), 5);

    ChannelsList::addChosenPlugin (chain, 4, ChannelsList::firstBuiltInMenuId, builtIns);
    EXPECT_EQ (pluginIn (4), builtIns[0]->name);
    EXPECT_TRUE (FX::getEditorVisible (chain.getChild (4)));

    ASSERT_EQ (chain.getNumChildren(), 6);
    EXPECT_EQ ((int) chain.getChild (5).getProperty (FX::Ids::uid), 6);
    EXPECT_EQ (chain.getChild (5).getNumChildren(), 0);
    EXPECT_EQ (pane.getNumButtons(), 6);
    EXPECT_EQ (mixer.getNumStrips(), 7);
    EXPECT_TRUE (mixer.getStrip (6)->isOutput());

    // A choice for a row past the chain's slots changes nothing.
    juce::ValueTree shortChain = kvtest::makeChain (2);
    ChannelsList shortPane (shortChain, 199, 32, false);
    EXPECT_EQ (shortPane.getNumButtons(), 5);
    ChannelsList::addChosenPlugin (shortChain, 4, ChannelsList::firstBuiltInMenuId, builtIns);
    EXPECT_EQ (shortChain.getNumChildren(), 2);
    EXPECT_EQ (shortChain.getChild (0).getNumChildren(), 0);
}

TEST_F (ChainPanes, DraggingAButtonReordersTheChain)
{
    ChannelsList pane (chain, 199, 32, false);
    fill ({ "A", "B", "C" });

    // Dropped on its own row: nothing moves.
    auto* first = pane.getButton (0);
    pane.mouseDown (kvtest::mouseAt (*first, 20, 16));
    pane.mouseUp (kvtest::mouseAt (*first, 20, 16, withLeft (0), true, { 20, 16 }));
    EXPECT_EQ (pluginIn (0), "A");

    // Dragged below the last row: the slot goes to the end of the chain.
    pane.mouseDown (kvtest::mouseAt (*first, 20, 16));
    const auto drag = kvtest::mouseAt (*first, 20, 16 + 4 * 32, withLeft (0), true, { 20, 16 });
    pane.mouseDrag (drag);
    pane.mouseUp (drag);

    EXPECT_EQ (pluginIn (0), "B");
    EXPECT_EQ (pluginIn (1), "C");
    EXPECT_EQ (pluginIn (4), "A");
    EXPECT_EQ (pane.getButton (4)->getButtonText(), "A||KVTest");
    EXPECT_EQ (pane.getButton (0)->getButtonText(), "B||KVTest");

    // The graph follows the order: A now processes last.
    kvtest::settle (graph);
    std::vector<int> order;
    graph.getFiltersOrder (order);
    order.erase (std::remove_if (order.begin(), order.end(), [] (int id) { return ! FilterGraph::isSlotNodeId (id); }), order.end());
    EXPECT_EQ (order, (std::vector<int> { 2, 3, 1 }));
}

TEST_F (ChainPanes, MixerShowsOneStripPerSlotAndAnOutputStrip)
{
    juce::ValueTree three = kvtest::makeChain (3);
    kvtest::putPlugin (three, 0, kvtest::testPlugin ("Delay"));
    MixerList mixer (three, 80, 160, false);

    ASSERT_EQ (mixer.getNumStrips(), 5);
    EXPECT_EQ (mixer.getWidth(), 400);
    EXPECT_EQ (mixer.getStrip (0)->getPlateName(), "Delay");
    EXPECT_TRUE (mixer.getStrip (0)->getSoloButton().isVisible());

    // An empty slot: a strip without controls, titled "EFFECT"; one strip tied to no slot.
    EXPECT_EQ (mixer.getStrip (1)->getPlateName(), "EFFECT");
    EXPECT_FALSE (mixer.getStrip (1)->getGainFader().isVisible());
    EXPECT_EQ (mixer.getStrip (3)->getUid(), -1);

    auto* output = mixer.getStrip (4);
    EXPECT_EQ (output->getPlateName(), "Output");
    EXPECT_FALSE (output->getPanKnob().isVisible());
    EXPECT_FALSE (output->getSoloButton().isVisible());
    EXPECT_TRUE (output->getGainFader().isVisible());

    // The strip layout for 80 x 160.
    EXPECT_EQ (mixer.getStrip (0)->getGainFader().getBounds(), juce::Rectangle<int> (49, 5, 31, 116));
    EXPECT_EQ (mixer.getStrip (0)->getMuteButton().getBounds(), juce::Rectangle<int> (2, 59, 25, 25));

    // The Output fader at its top writes exactly +12 dB; a double-click returns it to unity.
    auto& fader = output->getGainFader();
    fader.setValue (fader.getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ ((double) three.getProperty (FX::Ids::outputGain), MixerPlate::maxGain);
    EXPECT_EQ (fader.getDoubleClickReturnValue(), 1.0);

    // A slot's fader writes its "gain"; the tree's "gain" moves the fader back.
    mixer.getStrip (0)->getGainFader().setValue (0.5, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) three.getChild (0).getProperty (FX::Ids::gain), 0.5);
    three.getChild (0).setProperty (FX::Ids::gain, 2.0, nullptr);
    EXPECT_DOUBLE_EQ (mixer.getStrip (0)->getGainFader().getValue(), 2.0);

    // The pan knob is bound to the slot's "pan".
    mixer.getStrip (0)->getPanKnob().setValue (-0.5, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ ((double) three.getChild (0).getProperty (FX::Ids::pan), -0.5);

    // A click on an empty slot's strip opens the add-plug-in menu, on a filled one nothing.
    kvtest::clickOn (mixer, *mixer.getStrip (0), 60, 150);
    EXPECT_FALSE (kvtest::closeShownMenus());
    kvtest::clickOn (mixer, *mixer.getStrip (1), 60, 150);
    EXPECT_TRUE (kvtest::closeShownMenus());
    kvtest::pumpFor (20);
}

TEST_F (ChainPanes, SoloAndMuteKeepTheUsersOwnBypass)
{
    fill ({ "A", "B", "C", "D" });
    MixerList mixer (chain, 80, 160, false);

    const auto press = [&] (int slot, bool solo, bool on)
    {
        auto* strip = mixer.getStrip (slot);
        auto& button = solo ? strip->getSoloButton() : strip->getMuteButton();
        button.setToggleState (on, juce::dontSendNotification);
        strip->buttonClicked (&button);
    };
    const auto bypassed = [&]
    {
        juce::String s;
        for (int i = 0; i < 4; ++i)
            s << (FX::getBypassed (chain.getChild (i)) ? "x" : "-");
        return s;
    };

    // The user bypasses D in the channel pane before anything is soloed.
    MixerSoloMute::setUserBypassed (chain.getChild (3), true);
    EXPECT_EQ (bypassed(), "---x");

    struct Step { int slot; bool solo, on; const char* expected; };
    const Step steps[] = {
        { 0, true,  true,  "-xxx" },    // solo A
        { 1, true,  true,  "--xx" },    // solo B as well
        { 0, true,  false, "x-xx" },    // release A
        { 1, true,  false, "---x" },    // release the last solo: D stays the user's
        { 2, false, true,  "--xx" },    // mute C
        { 0, true,  true,  "-xxx" },    // solo A
        { 0, false, true,  "xxxx" },    // mute the soloed A
        { 0, false, false, "-xxx" },    // un-mute it: active again while soloed
        { 2, false, false, "-xxx" },    // un-mute C while A is soloed: stays silent
        { 0, true,  false, "---x" },    // release A
    };

    for (const auto& step : steps)
    {
        press (step.slot, step.solo, step.on);
        EXPECT_EQ (bypassed(), step.expected) << "slot " << step.slot << (step.solo ? " solo " : " mute ") << step.on;
    }

    // The buttons follow the tree; the helpers leave no trace in a saved chain.
    EXPECT_FALSE (mixer.getStrip (0)->getSoloButton().getToggleState());
    EXPECT_FALSE (chain.getChild (1).hasProperty (MixerSoloMute::soloMuteBypass));
    const auto xml = graph.createXml (nullptr)->toString();
    EXPECT_FALSE (xml.contains ("soloMuteBypass"));
    EXPECT_FALSE (xml.contains ("userBypass"));
}

TEST_F (ChainPanes, MetersReadTheNodesLevelsOnTheTimer)
{
    kvtest::putPlugin (chain, 0, kvtest::testPlugin ("Loud", 1.0f));
    juce::MidiKeyboardState keys;
    GraphDocumentComponent document (&graph, chain, keys);
    document.setBounds (0, 0, 951, 642);

    graph.configureChannelsAndPrepareToPlay (2, 2, 44100.0, 512, nullptr);
    kvtest::settle (graph);
    kvtest::runBlock (graph, { 0.5f, 0.25f });

    auto* mixer = document.getMixerList();
    mixer->timerCallback();

    for (auto* strip : { mixer->getStrip (0), mixer->getStrip (mixer->getNumStrips() - 1) })
    {
        strip->getMeter (0).timerCallback();
        strip->getMeter (1).timerCallback();
        EXPECT_GT (strip->getMeter (0).getLevel(), 0.0f) << strip->getPlateName();
        EXPECT_GT (strip->getMeter (0).getLevel(), strip->getMeter (1).getLevel()) << strip->getPlateName();
    }

    // Outside a document the meters stay still.
    MixerList loose (chain, 80, 160, false);
    loose.timerCallback();
    loose.getStrip (0)->getMeter (0).timerCallback();
    EXPECT_EQ (loose.getStrip (0)->getMeter (0).getLevel(), 0.0f);
}

} // namespace PanesChannelAndMixerTestFile
