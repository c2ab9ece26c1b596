// The test program's entry: the framework (message manager on this, the main thread) and
// libcurl are started once, as the desktop client starts them.

#include "client/net/Web.h"

#include "support/XvfbAtoms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleMock (&argc, argv);
    kvtest::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI framework;
    WEB::globalInit();
    return RUN_ALL_TESTS();
}
