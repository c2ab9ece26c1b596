// The built "Lumri Virorov.vst3" loaded as a host loads it, through the framework's VST3
// hosting, with the checks a plug-in validator runs. The bundle carries its own copy of the
// framework and of the plug-in code; only its entry points are visible to this program.
//
// Allocations are counted here too: the bundle's operator new is this program's counting one
// (the program's definition takes the place of the standard library's for every shared object).

#include "support/plugin/HostChecks.h"
#include "support/plugin/ProcessorFixture.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace Vst3BundleHostChecksTestFile
{

using namespace proc;

namespace
{
    const juce::File bundle (KV_VIROROV_VST3_BUNDLE);

    class Vst3BundleHostChecks : public testing::Test
    {
    protected:
        Vst3BundleHostChecks()
        {
            instrument = writeInstrument (sandbox.instruments.getChildFile ("Checked/Checked.sound"), { "One", "Two" });

            options.load = [this] (juce::AudioPluginInstance& plugin) { loadInstrument (plugin, instrument, 0); };
            options.settleMs = 100;

            // Through a host, an instrument is chosen by a session's state naming it.
            const juce::File files[] = { writeInstrument (sandbox.instruments.getChildFile ("A/A.sound"), { "A" }),
                                         writeInstrument (sandbox.instruments.getChildFile ("B/B.sound"), { "B" }) };

            for (int i = 0; i < 2; ++i)
                options.instruments.records.add (files[i].getFullPathName() + "#" + juce::String (11 + i));

            options.instruments.load = [files] (juce::AudioPluginInstance& plugin, int i) { loadInstrument (plugin, files[i], 11 + i); };
            options.instruments.recordOf = [] (juce::AudioPluginInstance& plugin)
            {
                juce::MemoryBlock state;
                plugin.getStateInformation (state);
                const auto own = kvtest::componentStateOf (state);
                const auto xml = juce::AudioProcessor::getXmlFromBinary (own.getData(), (int) own.getSize());
                const auto* file = xml != nullptr ? xml->getChildByName ("file") : nullptr;
                return file == nullptr ? juce::String ("none")
                                       : file->getStringAttribute ("soundfilePath") + "#" + juce::String (file->getIntAttribute ("soundfileId"));
            };
        }

        /** A host project's state naming the instrument, in the form the host keeps it. */
        static void loadInstrument (juce::AudioPluginInstance& plugin, const juce::File& file, int id)
        {
            juce::XmlElement root (Processor::getStateHeader());
            auto* element = root.createNewChildElement ("file");
            element->setAttribute ("soundfilePath", file.getFullPathName());

            if (id != 0)
                element->setAttribute ("soundfileId", id);

            juce::MemoryBlock own;
            juce::AudioProcessor::copyXmlToBinary (root, own);

            const auto state = kvtest::vst3HostStateFor (own);
            plugin.setStateInformation (state.getData(), (int) state.getSize());
        }

        kvtest::HostChecks checks() const   { return kvtest::HostChecks (kvtest::vst3BundleFactory (bundle), options); }

        Sandbox sandbox;
        juce::File instrument;
        kvtest::HostCheckOptions options;
    };
}

TEST_F (Vst3BundleHostChecks, BundleIsLaidOutAsAVst3)
{
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
    EXPECT_TRUE (bundle.getChildFile ("Contents/x86_64-linux/Lumri Virorov.so").existsAsFile());

    // The preview renderer sits beside the plug-in's binary, where the plug-in starts it from.
    const auto quietforge = bundle.getChildFile ("Contents/x86_64-linux/Quietforge");
    EXPECT_TRUE (quietforge.existsAsFile());
    EXPECT_GT (quietforge.getSize(), 0);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());
    ASSERT_EQ (found.size(), 1);

    const auto& d = *found.getFirst();
    EXPECT_EQ (d.name, "Lumri Virorov");
    EXPECT_EQ (d.manufacturerName, "Korvanthell");
    EXPECT_EQ (d.version, "0.5.0");
    EXPECT_TRUE (d.isInstrument);
    EXPECT_EQ (d.category, "Instrument|Synth");
    EXPECT_EQ (d.numInputChannels, 0);
    EXPECT_EQ (d.numOutputChannels, 2);
}

// Every library the plug-in needs is loaded into the host with it, and into every render
// process: the plug-in and Quietforge stay lean (the analysers' library is opened only when an
// analysis runs).
TEST_F (Vst3BundleHostChecks, ThePluginAndQuietforgeLoadFewLibraries)
{
    const auto binaries = bundle.getChildFile ("Contents/x86_64-linux");

    for (const auto* name : { "Lumri Virorov.so", "Quietforge" })
    {
        juce::ChildProcess ldd;
        ASSERT_TRUE (ldd.start (juce::StringArray { "ldd", binaries.getChildFile (name).getFullPathName() }));
        const auto lines = juce::StringArray::fromLines (ldd.readAllProcessOutput().trim());
        ASSERT_TRUE (ldd.waitForProcessToFinish (30000));
        EXPECT_EQ (ldd.getExitCode(), 0u) << name;

        EXPECT_LE (lines.size(), 60) << name << ":\n" << lines.joinIntoString ("\n");
        EXPECT_FALSE (lines.joinIntoString ("\n").contains ("libaubio")) << name;
    }
}

TEST_F (Vst3BundleHostChecks, CreateAndReleaseRepeatedly)          { checks().createAndReleaseRepeatedly(); }
TEST_F (Vst3BundleHostChecks, EveryRateAndBlockSize)               { checks().prepareAtEveryRateAndBlockSize(); }
TEST_F (Vst3BundleHostChecks, RendersNotes)                        { checks().rendersNotes(); }
TEST_F (Vst3BundleHostChecks, AutomateEveryParameter)              { checks().automateEveryParameter(); }
TEST_F (Vst3BundleHostChecks, StateRoundTrip)                      { checks().stateRoundTrip(); }
TEST_F (Vst3BundleHostChecks, StateRoundTripWithDefaultSound)     { checks().stateRoundTripWithDefaultSound(); }
TEST_F (Vst3BundleHostChecks, StateTakenBeforePreparationRestores) { checks().stateTakenBeforePreparationRestores(); }
TEST_F (Vst3BundleHostChecks, DefaultsAreTheValuesOfAFreshInstance) { checks().defaultsAreTheValuesOfAFreshInstance(); }
TEST_F (Vst3BundleHostChecks, RestoredStateKeepsItsInstrumentRecord) { checks().restoredStateKeepsItsInstrumentRecord(); }
TEST_F (Vst3BundleHostChecks, OpenAndCloseEditor)                  { checks().openAndCloseEditor(); }
TEST_F (Vst3BundleHostChecks, ParameterChangesFromAnotherThread)   { checks().parameterChangesFromAnotherThread(); }

// With no state at all the plug-in plays its built-in instrument.
TEST_F (Vst3BundleHostChecks, DefaultSoundPlaysWithoutAnyState)
{
    options.load = nullptr;
    checks().rendersNotes();
}

} // namespace Vst3BundleHostChecksTestFile
