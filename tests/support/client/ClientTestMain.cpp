// The test program's entry: the framework (message manager on this, the main thread) and
// libcurl are started once, as the desktop client starts them.

#include "client/net/KVShutdown.h"
#include "client/net/Web.h"
#include "client/net/WorkerLauncher.h"

#include "support/TestChildrenFolder.h"
#include "support/TestDisplay.h"
#include "support/XvfbAtoms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <csignal>

namespace
{
    /** Each test runs in a live program: an application quit by an earlier test of the same
        process leaves its mark behind, and the services could not be made again. */
    struct LiveProgramForEachTest : public testing::EmptyTestEventListener
    {
        void OnTestStart (const testing::TestInfo&) override
        {
            KVShutdown::clear();
            WorkerLauncher::open();
        }
    };
}

int main (int argc, char** argv)
{
    testing::InitGoogleMock (&argc, argv);
    const kvtest::TestChildrenFolder childrenFolder;

    // A peer that closes a socket or pipe early must give an error, not end the program.
    std::signal (SIGPIPE, SIG_IGN);
    kvtest::useTheDisplayCTestGave();
    kvtest::createWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI framework;
    WEB::globalInit();
    testing::UnitTest::GetInstance()->listeners().Append (new LiveProgramForEachTest());
    return RUN_ALL_TESTS();
}
