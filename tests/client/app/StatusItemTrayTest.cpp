// The status item with and without an X11 system tray (the test plays a tray that owns its
// selection and never embeds an icon), and where its popup goes.

#include "client/app/StatusItem.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "support/KVTestUtils.h"
#include "support/NothingShowsIcons.h"
#include "support/PrivateSessionBus.h"
#include "support/XvfbTray.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StatusItemTrayTestFile
{

namespace
{
    using kvtest::FakeTray;
    using kvtest::TrayTestLock;

    /** A session bus of the test's own with no status-notifier watcher on it. */
    struct NobodyOnTheBus
    {
        kvtest::PrivateSessionBus bus;
        kvtest::ScopedEnv env { "DBUS_SESSION_BUS_ADDRESS", bus.address.c_str() };
    };

    juce::Image icon()
    {
        juce::Image image (juce::Image::ARGB, 40, 43, true);
        juce::Graphics (image).fillAll (juce::Colours::black);
        return image;
    }
}

TEST (StatusItemTray, WithoutATrayNothingIsShownAndTheClientRunsOn)
{
    TrayTestLock serial;
    NobodyOnTheBus bus;
    ASSERT_TRUE (kvtest::nothingShowsIcons (bus.bus.address));
    auto* item = StatusItem::getInstance();
    item->showIcon (icon());
    kvtest::pumpFor (800);
    EXPECT_FALSE (item->isInTray());
    EXPECT_EQ (item->iconWindow(), 0ul);

    item->setUpToDate (false);
    kvtest::pumpFor (20);
    EXPECT_EQ (item->getPopup().getStateLine(), "Working on your files");
    StatusItem::deleteInstance();
}

TEST (StatusItemTray, ATrayThatNeverEmbedsTheIconDoesNotCountAndLeavesNoStrayWindow)
{
    TrayTestLock serial;
    NobodyOnTheBus bus;
    ASSERT_TRUE (kvtest::nothingShowsIcons (bus.bus.address)) << "the test's own tray is to be the only one";
    FakeTray tray;
    ASSERT_NE (tray.display, nullptr);

    // The icon asks the tray to embed it; this tray owns the selection and never does.
    auto* item = StatusItem::getInstance();
    item->showIcon (icon());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item->iconWindow() != 0; }, 3000));
    EXPECT_FALSE (item->isInTray());

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return item->iconWindow() == 0; }, 6000));
    EXPECT_FALSE (item->isInTray());
    StatusItem::deleteInstance();
}

TEST (StatusItemTray, ClicksToggleThePopup)
{
    TrayTestLock serial;
    auto* item = StatusItem::getInstance();

    item->togglePopup();
    EXPECT_TRUE (item->getPopup().isShowing());
    EXPECT_TRUE (item->isHighlighted());
    EXPECT_EQ (item->getPopup().getStateLine(), "Ready to roll");

    item->togglePopup();
    EXPECT_FALSE (item->getPopup().isShowing());
    EXPECT_FALSE (item->isHighlighted());
    StatusItem::deleteInstance();
}

TEST (StatusItemTray, PopupGoesUnderTheIconOrAtThePointer)
{
    TrayTestLock serial;
    const juce::Point<int> pointer (640, 12);
    EXPECT_EQ (StatusItem::popupPosition ({ 1000, 0, 22, 22 }, 300, pointer), juce::Point<int> (861, 23));
    EXPECT_EQ (StatusItem::popupPosition ({ 1000, 0, 23, 22 }, 300, pointer), juce::Point<int> (862, 23));
    EXPECT_EQ (StatusItem::popupPosition ({}, 300, pointer), pointer);
}

} // namespace StatusItemTrayTestFile
