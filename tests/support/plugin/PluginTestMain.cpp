// The test program's entry for the plug-in code base: the framework's message manager runs on
// this, the main thread, as a host's would.

#include "plugin/virorov/processor/VirorovAudioProcessor.h"
#include "support/TestChildrenFolder.h"
#include "support/TestDisplay.h"
#include "support/XvfbAtoms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>

int main (int argc, char** argv)
{
    testing::InitGoogleMock (&argc, argv);
    const kvtest::TestChildrenFolder childrenFolder;

    // A peer that closes a socket or pipe early must give an error, not end the program.
    std::signal (SIGPIPE, SIG_IGN);
    kvtest::useTheDisplayCTestGave();
    kvtest::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI framework;

    // As the plug-in's entry point does: effect chains may hold a sampler.
    KVVirorov::VirorovAudioProcessor::registerWithBuiltInFormat();
    return RUN_ALL_TESTS();
}
