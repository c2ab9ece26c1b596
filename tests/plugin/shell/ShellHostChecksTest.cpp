// The validator's checks on the plug-in's processor made in this process, as the format
// wrappers make it. Here every allocation of the audio thread is counted; the built bundle gets
// the same checks through the framework's VST3 hosting (tests/plugin/vst3host).

#include "ShellSupport.h"
#include "support/plugin/HostChecks.h"

#include <gtest/gtest.h>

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
TEST_F (InProcessHostChecks, OpenAndCloseEditor)                   { checks->openAndCloseEditor(); }
TEST_F (InProcessHostChecks, ParameterChangesFromAnotherThread)    { checks->parameterChangesFromAnotherThread(); }
