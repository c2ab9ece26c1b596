// The status item with and without an X11 system tray (the test plays the tray by owning its
// selection), and where its popup goes.

#include "client/app/StatusItem.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "support/KVTestUtils.h"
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
    auto* item = StatusItem::getInstance();
    EXPECT_FALSE (item->showIcon (icon()));
    EXPECT_FALSE (item->isVisible());

    item->setUpToDate (false);
    kvtest::pumpFor (20);
    EXPECT_EQ (item->getPopup().getStateLine(), "Working on your files");
    StatusItem::deleteInstance();
}

TEST (StatusItemTray, WithATrayTheIconDocksAndClicksToggleThePopup)
{
    TrayTestLock serial;
    FakeTray tray;
    ASSERT_NE (tray.display, nullptr);

    auto* item = StatusItem::getInstance();
    ASSERT_TRUE (item->showIcon (icon()));
    EXPECT_TRUE (item->isOnDesktop());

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
