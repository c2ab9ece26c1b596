/*
 * Checks the launch window's header bar from outside: a fixture puts the bar into a plain parent
 * component, and the tests read back bounds, texts, child components and popups. The bar lays
 * itself out from its right edge, so most expected positions are given relative to a neighbour.
 * The project scanner, project manager and task indicator are singletons that outlive the bar and
 * are deleted after it. Clicks, scans and popups finish through the message loop, so those tests
 * pump it until a condition holds.
 */
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/CommonHelpers.h"
#include "client/model/records/KVSoftware.h"
#include "client/projects/ProjectManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/projects/browse/softwares/KVSoftwaresPopupComponent.h"
#include "support/Screenshots.h"
#include "support/client/ClientSession.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVLaunchWindowHeaderBarTestFile
{

namespace
{
    struct HeaderBar : public ::testing::Test
    {
        void SetUp() override
        {
            // JUCE tells children about a parent's new size when the size really changes. Starting
            // at 830 and going to 900 after the header is added makes that call happen; with 900
            // from the start, the second setSize would do nothing.
            parent.setSize (830, 480);
            header = std::make_unique<KVLaunchWindowHeaderBar>();
            parent.addAndMakeVisible (*header);
            parent.setSize (900, 480);   // the header follows its parent's width
        }

        void TearDown() override
        {
            // The header goes while the singletons still exist, because the task indicator is one
            // of its children and the scanner's ring may be showing in it.
            header.reset();
            ProgressBarPanel::deleteInstance();
            ProjectScanner::deleteInstance();
            ProjectManager::deleteInstance();
        }

        // Members are destroyed in reverse order, so the session outlives the parent component and
        // the header.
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
    // With the projects at x = 500 the indicator spans 414 to 459, which leaves 41 pixels free
    // before them.
    EXPECT_EQ (indicator->getBounds(), juce::Rectangle<int> (projectsX - 86, 7, 45, 45));
}

TEST_F (HeaderBar, ScannerRingStandsLeftOfTheIndicatorWithTheStopButtonOnIt)
{
    // ProgressBar keeps a reference to this double, so the double must outlive the ring. A value
    // outside 0 to 1 makes JUCE draw the bar as busy without a known end.
    double progress = -1.0;
    juce::ProgressBar ring (progress);
    header->showProjectScannerProgress (&ring);

    const int projectsX = header->getProjectsComponent()->getX();
    EXPECT_EQ (ring.getParentComponent(), header.get());
    // The ring ends at projectsX - 106 and the indicator begins at projectsX - 86, so 20 pixels
    // lie between them.
    EXPECT_EQ (ring.getBounds(), juce::Rectangle<int> (projectsX - 152, 7, 46, 46));
    EXPECT_EQ (ring.findColour (juce::ProgressBar::foregroundColourId), KVLaunchWindowHeaderBar::PROGRESS_BAR_FOREGROUND);

    juce::Component* stopButton = nullptr;
    // The button is found by its component name, so renaming "scanning" in the header breaks this
    // search and the one in the scan test.
    for (auto* child : header->getChildren())
        if (child->getName() == "scanning")
            stopButton = child;
    ASSERT_NE (stopButton, nullptr);
    EXPECT_EQ (stopButton->getBounds().getCentre(), ring.getBounds().getCentre());

    header->hideProjectScannerProgress();
    EXPECT_EQ (ring.getParentComponent(), nullptr);
    EXPECT_FALSE (ring.isVisible()) << "its timer would run on";
    EXPECT_EQ (header->getProjectScannerProgress(), nullptr);
    // The pointer is still read after the button has left the header, so hiding must detach the
    // button without deleting it.
    EXPECT_EQ (stopButton->getParentComponent(), nullptr);

    // A header that goes while the ring shows (its window closed for good) hides it too.
    header->showProjectScannerProgress (&ring);
    ASSERT_TRUE (ring.isVisible());
    // The ring belongs to the test and outlives the header. JUCE detaches the children of a
    // destroyed component by itself but leaves their visible flag alone, so the visibility check
    // is the one that needs the header's own clean-up.
    header.reset();
    EXPECT_EQ (ring.getParentComponent(), nullptr);
    EXPECT_FALSE (ring.isVisible());
}

TEST_F (HeaderBar, AScanShowsItsRingInTheHeaderWhoseStopButtonEndsIt)
{
    // The scan waits for the software list, so it is still running when the person stops it.
    softwares_loaded = false;
    auto* scanner = ProjectScanner::getInstance();
    scanner->triggerScan();

    ASSERT_TRUE (kvtest::pumpUntil ([this, scanner] { return header->getProjectScannerProgress() == scanner->getProgressBar(); }));
    auto* ring = scanner->getProgressBar();
    EXPECT_EQ (ring->getParentComponent(), header.get());
    EXPECT_TRUE (ring->isVisible());

    juce::Button* stopButton = nullptr;
    for (auto* child : header->getChildren())
        if (child->getName() == "scanning")
            stopButton = dynamic_cast<juce::Button*> (child);
    ASSERT_NE (stopButton, nullptr);
    EXPECT_EQ (stopButton->getBounds().getCentre(), ring->getBounds().getCentre());

    // triggerClick posts a message instead of calling the handler, so the stop takes effect during
    // the pumping below.
    stopButton->triggerClick();
    // The scanner's stop and the ring's removal need not come in the same message, so both are
    // waited for. The ring is read afterwards, which needs the scanner to keep its progress bar
    // after a scan ends.
    ASSERT_TRUE (kvtest::pumpUntil ([this, scanner] { return ! scanner->isScanning() && header->getProjectScannerProgress() == nullptr; }, 10000));
    EXPECT_EQ (ring->getParentComponent(), nullptr);
    EXPECT_EQ (stopButton->getParentComponent(), nullptr);
}

TEST_F (HeaderBar, ProjectCountSaysProjectOnlyForOne)
{
    // Zero takes the plural like two and twelve. The word brings its own leading space.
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
    // The message is handed straight to the callback, so the new name can be read without pumping
    // the loop.
    header->actionListenerCallback ("UpdateUserInfoMsg");
    EXPECT_EQ (header->getUserText(), "jdoe");
}

TEST_F (HeaderBar, StorageReadsUsedOfAvailableAndFollowsTheUser)
{
    auto& cloud = header->getCloudInfo();
    EXPECT_TRUE (cloud.getText().contains (" of "));
    // Used size comes first, then the available one: 3 MB of 2 GB. The 64-bit suffixes matter, as
    // 1024 * 1024 * 1024 * 2 is 2147483648, one more than a 32-bit int holds.
    cloud.setSizes (1024ull * 1024ull * 3ull, 1024ull * 1024ull * 1024ull * 2ull);
    EXPECT_EQ (cloud.getText(), storageSizeToString (1024ll * 1024ll * 3ll) + " of " + storageSizeToString (1024ll * 1024ll * 1024ll * 2ll));

    // The parent has not changed its size, so the layout is asked for by hand after the new text.
    header->parentSizeChanged();
    EXPECT_EQ (cloud.getRight(), header->getWidth() - 12);
    EXPECT_EQ (cloud.getY(), 20);
    // Each block ends 12 pixels before the next one. With the storage text at x = 700 the
    // softwares span 582 to 688 and the projects 452 to 570.
    EXPECT_EQ (header->getSoftwares().getBounds(), juce::Rectangle<int> (cloud.getX() - 12 - 106, 0, 106, 60));
    EXPECT_EQ (header->getProjectsComponent()->getBounds(),
               juce::Rectangle<int> (header->getSoftwares().getX() - 12 - 118, 0, 118, 60));
}

TEST_F (HeaderBar, AtMostThreeSoftwareIconsAndMoreBeyond)
{
    ASSERT_TRUE (session.logIn ("jdoe", 1));
    auto* db = kvtest::ClientSession::userDatabase();
    ASSERT_NE (db, nullptr);

    // Programs 1 to 5 get a record; 99, used below, is left without one.
    for (int id = 1; id <= 5; ++id)
    {
        juce::var json (new juce::DynamicObject());
        json.getDynamicObject()->setProperty ("id", id);
        json.getDynamicObject()->setProperty ("name", "Program " + juce::String (id));
        global_softwares.set (id, KVSoftware (json));
    }

    struct Case { std::vector<int> enabled; int icons; int kept; bool more; };
    // Four enabled programs give three icons and the More button, exactly three give no button. In
    // { 1, 99 } the program without a record still takes an icon, but getNumSoftwares counts just
    // the known one.
    for (const auto& c : { Case { { 1, 2, 3, 4 }, 3, 4, true }, Case { { 1, 2, 3 }, 3, 3, false },
                           Case { { 1, 99 }, 2, 1, false }, Case { {}, 0, 0, false } })
    {
        DBWrapper wrapper (db);
        // Each id is written as on or off, so a case does not inherit programs enabled by the case
        // before it.
        for (int id : { 1, 2, 3, 4, 5, 99 })
            wrapper.setSoftEnabled (id, std::find (c.enabled.begin(), c.enabled.end(), id) != c.enabled.end(), true);
        auto& softwares = header->getSoftwares();
        softwares.update();
        EXPECT_EQ (softwares.getNumIcons(), c.icons) << c.enabled.size();
        EXPECT_EQ (softwares.getNumSoftwares(), c.kept) << c.enabled.size();
        EXPECT_EQ (softwares.isMoreButtonVisible(), c.more) << c.enabled.size();
    }
}

TEST_F (HeaderBar, ScanMenuChoiceStartsAScanEvenAfterStop)
{
    ASSERT_TRUE (session.logIn ("jdoe", 1));
    auto* scanner = ProjectScanner::getInstance();
    // Stopping first shows that an earlier stop does not block a scan chosen from the menu.
    scanner->stopScanning();
    const int before = scanner->getScanRequests();
    KVHeaderBarProjectsComponent::menuItemChosen (1);
    EXPECT_EQ (scanner->getScanRequests(), before) << "See all changes nothing";
    KVHeaderBarProjectsComponent::menuItemChosen (2);
    EXPECT_EQ (scanner->getScanRequests(), before + 1);
    // The scan just requested is ended and waited for, so that it is not still running when
    // TearDown deletes the scanner.
    scanner->stopScanning();
    kvtest::pumpUntil ([&] { return ! scanner->isScanning(); });
}

TEST_F (HeaderBar, Screenshot)
{
    header->getProjectsComponent()->setNumProjects (4);
    header->getCloudInfo().setSizes (3ull << 20, 2ull << 30);
    header->parentSizeChanged();
    EXPECT_TRUE (kvtest::writeScreenshot (*header, "LaunchWindowHeaderBar").existsAsFile());
}

TEST_F (HeaderBar, TheSoftwareRowAndTheMoreButtonOpenTheProgramsPopup)
{
    ASSERT_TRUE (session.logIn ("jdoe", 1));
    parent.addToDesktop (0);
    parent.setVisible (true);

    // Looks for the popup inside a call-out box among the parent's children. It gives null while
    // none is open, so the same search serves to wait for the opening and for the closing.
    const auto openedPopup = [this]() -> KVSoftwaresPopupComponent*
    {
        for (auto* child : parent.getChildren())
            if (auto* box = dynamic_cast<juce::CallOutBox*> (child))
                for (auto* inner : box->getChildren())
                    if (auto* popup = dynamic_cast<KVSoftwaresPopupComponent*> (inner))
                        return popup;
        return nullptr;
    };

    auto& softwares = header->getSoftwares();
    struct Case { const char* how; std::function<void()> open; int width, height; };
    // Both ways in are driven by calling the handler directly, with the title row or the More
    // button as the source. Each has its own popup size.
    const Case cases[] {
        { "title row", [&] { softwares.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                                                  &softwares.getTitleRow(), &softwares.getTitleRow(), juce::Time::getCurrentTime(),
                                                                  {}, juce::Time::getCurrentTime(), 1, false)); },
          KVSoftwaresPopupComponent::labelPopupWidth, KVSoftwaresPopupComponent::labelPopupHeight },
        { "more button", [&] { softwares.buttonClicked (&softwares.getMoreButton()); },
          KVSoftwaresPopupComponent::morePopupWidth, KVSoftwaresPopupComponent::morePopupHeight },
    };

    for (const auto& c : cases)
    {
        c.open();
        KVSoftwaresPopupComponent* popup = nullptr;
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return (popup = openedPopup()) != nullptr; })) << c.how;
        EXPECT_EQ (popup->getMode(), ISoftwareViewComponent::enabling) << c.how;
        EXPECT_EQ (popup->getWidth(), c.width) << c.how;
        EXPECT_EQ (popup->getHeight(), c.height) << c.how;

        // dismiss works through a posted message. Without the wait, the next case could find this
        // popup and check the wrong size.
        dynamic_cast<juce::CallOutBox*> (popup->getParentComponent())->dismiss();
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return openedPopup() == nullptr; })) << c.how;
    }
}

} // namespace KVLaunchWindowHeaderBarTestFile
