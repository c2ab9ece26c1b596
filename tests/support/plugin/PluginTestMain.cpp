// The test program's entry for the plug-in code base: the framework's message manager runs on
// this, the main thread, as a host's would.

#include "support/XvfbAtoms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleMock (&argc, argv);
    kvtest::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
