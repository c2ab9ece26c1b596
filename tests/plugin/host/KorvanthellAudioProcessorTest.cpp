#include "HostTestSupport.h"
#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/host/KorvanthellAudioProcessor.h"
#include "plugin/host/PluginHostSettings.h"
#include "support/plugin/HostChecks.h"
#include "support/KVBoundedRun.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KorvanthellAudioProcessorTestFile
{

namespace
{
    using Host = KorvanthellAudioProcessor;

    /** A host sandbox whose settings are loaded afresh from its own settings folder. */
    struct HostFixture : public ::testing::Test
    {
        HostFixture()   { PluginHostSettings::deleteInstance(); }
        ~HostFixture()  { PluginHostSettings::deleteInstance(); }

        kvtest::HostSandbox sandbox;
    };

    /** Puts the plug-in into the host's chain slot and lets the graph build its node. */
    void put (Host& host, int slot, const juce::PluginDescription& d)
    {
        kvtest::putPlugin (host.getFxChainTree(), slot, d);
        kvtest::settle (host.getGraph());
        host.updateListeners();
    }

    juce::MemoryBlock stateOf (juce::AudioProcessor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        return state;
    }
}

TEST_F (HostFixture, ANewHostHasFiveEmptySlotsAndOnlyUnmappedParameters)
{
    Host host (false);
    const auto& chain = host.getFxChainTree();

    ASSERT_EQ (chain.getNumChildren(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE (chain.getChild (i).hasType (FX::Ids::fx));
        EXPECT_EQ ((int) chain.getChild (i)[FX::Ids::uid], i + 1);
    }
    EXPECT_EQ ((double) chain[FX::Ids::outputGain], 1.0);

    EXPECT_EQ (host.getName(), "Quietforge");
    EXPECT_EQ (host.getParameters().size(), 1000);
    EXPECT_EQ (host.getHostParameterName (0), "Empty 0");
    EXPECT_EQ (host.getParameters()[999]->getName (100), "Empty 999");
    EXPECT_EQ (host.getHostParameterText (0), "");
    EXPECT_EQ (host.getHostParameter (0), 0.0f);
    EXPECT_FALSE (host.isHostParameterAutomatable (0));
    EXPECT_EQ (host.getInputChannelName (0), "1");
    EXPECT_FALSE (host.acceptsMidi());

    // A chain that has slots keeps them; its output gain becomes 1.
    juce::ValueTree existing (FX::Ids::fxChain);
    FX::appendEmptySlots (existing, 2);
    existing.setProperty (FX::Ids::outputGain, 0.3, nullptr);
    Host::createDefaultFxChainTreeIfNeeded (existing);
    EXPECT_EQ (existing.getNumChildren(), 2);
    EXPECT_EQ ((double) existing[FX::Ids::outputGain], 1.0);
}

TEST_F (HostFixture, HostedParametersLieOneAfterAnotherInTheOrderOfTheNodes)
{
    Host host (false);
    put (host, 1, kvtest::testPlugin ("X"));            // node 2
    put (host, 0, kvtest::testPlugin ("Compressor"));   // node 1
    put (host, 4, kvtest::testPlugin ("Late"));         // node 5, after an empty slot

    int local = -1;
    auto* second = host.getProcessorForParamIndex (6, local);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second, host.getGraph().getProcessorForNode (2));
    EXPECT_EQ (local, 2);
    EXPECT_EQ (host.getMasterParamIndex (*second, 2), 6);
    EXPECT_EQ (host.getMasterParamIndex (*second, 4), -1);

    EXPECT_EQ (host.getHostParameterName (0), "1.Co-Param 0");
    EXPECT_EQ (host.getHostParameterName (6), "2.X-Param 2");
    EXPECT_EQ (host.getHostParameterName (8), "5.La-Param 0");
    EXPECT_EQ (host.getHostParameterName (12), "Empty 12");
    EXPECT_EQ (host.getProcessorForParamIndex (12, local), nullptr);
    EXPECT_EQ (local, -1);

    // Writes reach the hosted parameter; the hosted plug-in's own changes reach the host.
    host.getParameters()[6]->setValue (0.25f);
    EXPECT_FLOAT_EQ (kvtest::testPluginOf (host.getGraph(), 2)->parameterValue (2), 0.25f);
    EXPECT_FLOAT_EQ (host.getParameters()[6]->getValue(), 0.25f);

    struct Heard : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { last = index; lastValue = value; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        int last = -1;
        float lastValue = 0;
    } heard;

    host.addListener (&heard);
    kvtest::testPluginOf (host.getGraph(), 2)->getParameters()[1]->setValueNotifyingHost (0.75f);
    host.removeListener (&heard);
    EXPECT_EQ (heard.last, 5);
    EXPECT_FLOAT_EQ (heard.lastValue, 0.75f);
}

TEST_F (HostFixture, APlugInInTheLastSlotAloneIsReachable)
{
    // Five nodes in the graph (four fixed ones and node 5): walking only ids below the node
    // count would never reach it.
    Host host (false);
    put (host, 4, kvtest::testPlugin ("Solo"));

    EXPECT_EQ (host.getHostParameterName (0), "5.So-Param 0");
    host.getParameters()[3]->setValue (0.625f);
    EXPECT_FLOAT_EQ (kvtest::testPluginOf (host.getGraph(), 5)->parameterValue (3), 0.625f);
}

TEST_F (HostFixture, SavedStateIsQuietforgeSettingsAroundTheGraphAndOtherStatesAreIgnored)
{
    // The first host stays: a host deletes the plug-in manager (and its test format) when it goes.
    Host host (false);
    put (host, 2, kvtest::testPlugin ("Kept"));
    kvtest::testPluginOf (host.getGraph(), 3)->getParameters()[0]->setValue (0.125f);
    const auto state = stateOf (host);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Quietforge-Settings");
    EXPECT_NE (xml->getChildByName ("FILTERGRAPH"), nullptr);

    Host restored (false);
    restored.setStateInformation (state.getData(), (int) state.getSize());
    kvtest::settle (restored.getGraph());
    auto* plugin = kvtest::testPluginOf (restored.getGraph(), 3);
    ASSERT_NE (plugin, nullptr);
    EXPECT_FLOAT_EQ (plugin->parameterValue (0), 0.125f);

    // Another processor's state, or bytes that are not XML at all, change nothing.
    juce::XmlElement other ("Other-Settings");
    other.addChildElement (new juce::XmlElement ("FILTERGRAPH"));
    juce::MemoryBlock otherState;
    juce::AudioProcessor::copyXmlToBinary (other, otherState);
    restored.setStateInformation (otherState.getData(), (int) otherState.getSize());
    restored.setStateInformation ("garbage", 7);
    kvtest::settle (restored.getGraph());
    EXPECT_NE (kvtest::testPluginOf (restored.getGraph(), 3), nullptr);
}

TEST_F (HostFixture, ASavedStateWithADocumentTypeIsRefusedQuicklyAndTheGraphStays)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // The fuzzing finding whose document type the framework's reader ended elsewhere than the
    // check in front of it, then looped for ever, as a host hands it back from its project.
    juce::MemoryBlock text;
    ASSERT_TRUE (juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/kgraph/KVF-13b_doctype_pi.kgraph").loadFileAsData (text));
    juce::MemoryOutputStream state;
    state.writeInt (0x21324356);
    state.writeInt ((int) text.getSize());
    state << text;
    state.writeByte (0);

    EXPECT_EXIT (kvtest::runBounded ([&state]
    {
        Host host (false);
        put (host, 2, kvtest::testPlugin ("Kept"));
        host.setStateInformation (state.getData(), (int) state.getDataSize());
        kvtest::settle (host.getGraph());
        return kvtest::testPluginOf (host.getGraph(), 3) != nullptr;
    }), ::testing::ExitedWithCode (0), "");
}

TEST_F (HostFixture, TheHostFillsAnEmptySkipListAndWritesItsSettingsFile)
{
    const auto settingsFile = sandbox.folder.get().getChildFile ("config/Korvanthell/Korvanthell.pluginhost");
    {
        Host host (false);
        auto* manager = PluginsManager::getInstance();
        EXPECT_EQ (manager->getSkipList(), (juce::StringArray { "Quietforge.dll", "Quietforge.vst", "Quietforge.vst3",
                                                                "AudioUnit:Effects/aumf,Kvth,Kvth" }));
        EXPECT_TRUE (manager->isSkipped ("VST3", "/usr/lib/vst3/Quietforge.vst3"));
        EXPECT_FALSE (manager->isSkipped ("VST3", "/usr/lib/vst3/Other.vst3"));
        ASSERT_NE (manager->getPropertiesFile(), nullptr);
        EXPECT_EQ (manager->getPropertiesFile()->getFile(), settingsFile);
        manager->setAutoParamsNum (321);
    }

    // The host deletes the plug-in manager when it goes, after saving the settings.
    ASSERT_TRUE (settingsFile.existsAsFile());
    juce::PropertiesFile reread (settingsFile, PluginHostSettings::getOptions());
    EXPECT_EQ (reread.getIntValue ("autoParamsNum"), 321);

    // A skip list that holds entries stays as it is.
    PluginHostSettings::deleteInstance();
    PluginsManager::getInstance()->getSkipList() = { "Mine.vst3" };
    Host second (false);
    EXPECT_EQ (PluginsManager::getInstance()->getSkipList(), juce::StringArray { "Mine.vst3" });
    EXPECT_EQ (PluginsManager::getInstance()->getAutoParamsNum(), 321);
}

namespace
{
    /** The validator's checks on hosts whose chain holds the delay in its first slot. */
    kvtest::HostChecks hostChecks()
    {
        juce::MemoryBlock chainState;
        {
            Host host (false);
            put (host, 0, DelayAudioProcessor::getPluginDescription());
            chainState = stateOf (host);
        }

        kvtest::HostCheckOptions options;
        options.isInstrument = false;
        options.repetitions = 4;
        options.load = [chainState] (juce::AudioPluginInstance& p)
        {
            p.setStateInformation (chainState.getData(), (int) chainState.getSize());
        };

        return kvtest::HostChecks ([] { return std::make_unique<Host> (false); }, options);
    }
}

TEST_F (HostFixture, HostChecksPlayAtEveryRateAndBlockSizeWithoutAllocating)
{
    auto checks = hostChecks();
    checks.prepareAtEveryRateAndBlockSize();
    checks.rendersNotes();
}

TEST_F (HostFixture, HostChecksAutomateEveryParameterWhilePlaying)
{
    auto checks = hostChecks();
    checks.automateEveryParameter();
    checks.parameterChangesFromAnotherThread();
}

TEST_F (HostFixture, HostChecksRoundTripTheStateAndOpenTheEditor)
{
    auto checks = hostChecks();
    checks.createAndReleaseRepeatedly();
    checks.stateRoundTrip();
    checks.openAndCloseEditor();
}

TEST_F (HostFixture, EveryHostSharesTheApplicationSkinAsTheDefaultWhileOneLives)
{
    {
        Host first (false);
        Host second (false);
        EXPECT_EQ (&first.getLookAndFeel(), &second.getLookAndFeel());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first.getLookAndFeel());

        // A window the chain opens (an alert, a hosted plug-in's window) draws with it.
        juce::DocumentWindow window ("Hosted", juce::Colours::black, 0, true);
        EXPECT_EQ (&window.getLookAndFeel(), &first.getLookAndFeel());
    }

    // Gone with the last host: the framework no longer points at it.
    EXPECT_EQ (dynamic_cast<AppLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

} // namespace KorvanthellAudioProcessorTestFile
