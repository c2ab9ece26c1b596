#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

namespace
{
    struct HeaderBar : public ::testing::Test
    {
        void SetUp() override
        {
            parent.setSize (830, 480);
            header = std::make_unique<KVLaunchWindowHeaderBar>();
            parent.addAndMakeVisible (*header);
            parent.setSize (900, 480);   // the header follows its parent's width
        }

        void TearDown() override
        {
            header.reset();
            ProgressBarPanel::deleteInstance();
        }

        kvtest::ClientSession session;
        juce::Component parent;
        std::unique_ptr<KVLaunchWindowHeaderBar> header;
    };
}

TEST_F (HeaderBar, SpansItsParentAndPlacesTheTaskIndicatorLeftOfTheProjects)
{
    EXPECT_EQ (header->getBounds(), juce::Rectangle<int> (0, 0, 900, 60));

    const int projectsX = header->getProjectsComponent()->getX();
    auto* indicator = ProgressBarPanel::getInstance();
    EXPECT_EQ (indicator->getParentComponent(), header.get());
    EXPECT_EQ (indicator->getBounds(), juce::Rectangle<int> (projectsX - 86, 7, 45, 45));
}

TEST_F (HeaderBar, ScannerRingStandsLeftOfTheIndicatorWithTheStopButtonOnIt)
{
    double progress = -1.0;
    juce::ProgressBar ring (progress);
    header->showProjectScannerProgress (&ring);

    const int projectsX = header->getProjectsComponent()->getX();
    EXPECT_EQ (ring.getParentComponent(), header.get());
    EXPECT_EQ (ring.getBounds(), juce::Rectangle<int> (projectsX - 152, 7, 46, 46));
    EXPECT_EQ (ring.findColour (juce::ProgressBar::foregroundColourId), PROGRESS_BAR_FOREGROUND);

    juce::Component* stopButton = nullptr;
    for (auto* child : header->getChildren())
        if (child->getName() == "scanning")
            stopButton = child;
    ASSERT_NE (stopButton, nullptr);
    EXPECT_EQ (stopButton->getBounds().getCentre(), ring.getBounds().getCentre());

    header->hideProjectScannerProgress();
    EXPECT_EQ (ring.getParentComponent(), nullptr);
    EXPECT_EQ (header->getProjectScannerProgress(), nullptr);
    EXPECT_EQ (stopButton->getParentComponent(), nullptr);
}

TEST_F (HeaderBar, ProjectCountSaysProjectOnlyForOne)
{
    struct Case { long count; const char* word; };
    for (const auto& c : { Case { 0, " projects" }, Case { 1, " project" }, Case { 2, " projects" }, Case { 12, " projects" } })
        EXPECT_EQ (KVHeaderBarProjectsComponent::wordFor (c.count), juce::String (c.word)) << c.count;

    header->getProjectsComponent()->setNumProjects (3);
    EXPECT_EQ (header->getProjectsComponent()->getNumProjects(), 3);
}

TEST_F (HeaderBar, UserLineFollowsTheLoginAndSaysWhenOffline)
{
    EXPECT_TRUE (header->getUserText().endsWith (" (offline)"));

    ASSERT_TRUE (session.logIn ("jdoe", 1));
    header->actionListenerCallback ("UpdateUserInfoMsg");
    EXPECT_EQ (header->getUserText(), "jdoe");
}
