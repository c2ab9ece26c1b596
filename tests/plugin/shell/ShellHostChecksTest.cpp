// The validator's checks on the plug-in's processor made in this process, as the format
// wrappers make it. Here every allocation of the audio thread is counted; the built bundle gets
// the same checks through the framework's VST3 hosting (tests/plugin/vst3host).

#include "ShellSupport.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/presets/PresetsTracker.h"
#include "support/plugin/HostChecks.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ShellHostChecksTestFile
{

using namespace proc;

namespace
{
    class InProcessHostChecks : public testing::Test
    {
    protected:
        InProcessHostChecks()
        {
            instrument = writeInstrument (sandbox.instruments.getChildFile ("Checked/Checked.sound"), { "One", "Two" });

            kvtest::HostCheckOptions options;
            options.load = [this] (juce::AudioPluginInstance& plugin)
            {
                const auto state = shell::stateNaming (instrument);
                plugin.setStateInformation (state.getData(), (int) state.getSize());
            };
            options.settleMs = 50;

            // Two instruments the library knows, switched as the editor's picker switches them:
            // the processor loads the file, and the record follows the instrument.
            const juce::File files[] = { writeInstrument (sandbox.instruments.getChildFile ("A/A.sound"), { "A" }),
                                         writeInstrument (sandbox.instruments.getChildFile ("B/B.sound"), { "B" }) };

            for (int i = 0; i < 2; ++i)
            {
                auto record = std::make_shared<PresetFile> (files[i], juce::Array<const juce::PluginDescription*>(), false);
                record->setID (11 + i);
                PresetsTracker::getInstance()->addPreset (record, false, nullptr);
                options.instruments.records.add (files[i].getFullPathName() + "#" + juce::String (11 + i));
            }

            options.instruments.load = [files] (juce::AudioPluginInstance& plugin, int instrument)
            {
                EXPECT_TRUE (dynamic_cast<Processor&> (plugin).loadSound (files[instrument]));
            };
            options.instruments.recordOf = [] (juce::AudioPluginInstance& plugin)
            {
                const auto* record = dynamic_cast<Processor&> (plugin).getCurrentClientPresetFile();
                return record == nullptr ? juce::String ("none")
                                         : record->GetItemAsFile (false).getFullPathName() + "#" + juce::String (record->getID());
            };

            checks = std::make_unique<kvtest::HostChecks> ([]
            {
                return std::unique_ptr<juce::AudioPluginInstance> (shell::makeShell().release());
            }, options);
        }

        Sandbox sandbox;
        juce::File instrument;
        std::unique_ptr<kvtest::HostChecks> checks;
    };
}

TEST_F (InProcessHostChecks, CreateAndReleaseRepeatedly)           { checks->createAndReleaseRepeatedly(); }
TEST_F (InProcessHostChecks, EveryRateAndBlockSize)                { checks->prepareAtEveryRateAndBlockSize(); }
TEST_F (InProcessHostChecks, RendersNotes)                         { checks->rendersNotes(); }
TEST_F (InProcessHostChecks, AutomateEveryParameter)               { checks->automateEveryParameter(); }
TEST_F (InProcessHostChecks, StateRoundTrip)                       { checks->stateRoundTrip(); }
TEST_F (InProcessHostChecks, StateRoundTripWithDefaultSound)       { checks->stateRoundTripWithDefaultSound(); }
TEST_F (InProcessHostChecks, StateTakenBeforePreparationRestores) { checks->stateTakenBeforePreparationRestores(); }
TEST_F (InProcessHostChecks, DefaultsAreTheValuesOfAFreshInstance) { checks->defaultsAreTheValuesOfAFreshInstance(); }
TEST_F (InProcessHostChecks, RestoredStateKeepsItsInstrumentRecord) { checks->restoredStateKeepsItsInstrumentRecord(); }
TEST_F (InProcessHostChecks, OpenAndCloseEditor)                   { checks->openAndCloseEditor(); }
TEST_F (InProcessHostChecks, ParameterChangesFromAnotherThread)    { checks->parameterChangesFromAnotherThread(); }

} // namespace ShellHostChecksTestFile
