// The test program's entry: the framework (message manager on this, the main thread) and
// libcurl are started once, as the desktop client starts them.

#include "client/net/Web.h"

#include "support/XvfbAtoms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>

int main (int argc, char** argv)
{
    testing::InitGoogleMock (&argc, argv);

    // A peer that closes a socket or pipe early must give an error, not end the program.
    std::signal (SIGPIPE, SIG_IGN);
    kvtest::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI framework;
    WEB::globalInit();
    return RUN_ALL_TESTS();
}
