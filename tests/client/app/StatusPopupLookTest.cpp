// The status-bar popup of the running application, opened from its tray icon, draws with the
// notifications look: flat tab buttons in their own colours, not the general grey ones.

#include "ReachableViewsFixture.h"

#include "client/app/StatusItem.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/ui/kit/skins/KVBarsNotificationsLookAndFeel.h"
#include "support/XvfbTray.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StatusPopupLookTestFile
{

namespace
{
    struct StatusPopupLook : public kvtest::ReachableViews
    {
        kvtest::TrayTestLock serial;
        kvtest::FakeTray tray;
    };

    int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }
}

TEST_F (StatusPopupLook, ThePopupFromTheTrayIconDrawsItsTabButtonsFlatInTheirOwnColours)
{
    ASSERT_NE (tray.display, nullptr);
    auto access = start();
    auto* item = StatusItem::getInstanceWithoutCreating();
    ASSERT_NE (item, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([item] { return item->isOnDesktop(); }, 5000));

    // The person clicks the icon in the tray.
    item->togglePopup();
    auto& popup = item->getPopup();
    ASSERT_TRUE (kvtest::pumpUntil ([&popup] { return popup.isShowing(); }, 5000));
    kvtest::pumpFor (300);

    EXPECT_NE (dynamic_cast<KVBarsNotificationsLookAndFeel*> (&popup.getNotificationsButton().getLookAndFeel()), nullptr);

    // "Sounds" (chosen) is one flat white face, "Notifications" one flat face of the tab colour.
    struct Case { juce::TextButton* button; juce::Colour face; };
    for (auto c : { Case { &popup.getSoundsButton(), juce::Colours::white },
                    Case { &popup.getNotificationsButton(), KVBarsNotificationComponent::COLOUR_TAB_BUTTON_BG } })
    {
        ASSERT_GT (c.button->getWidth(), 20) << c.button->getName();
        const auto image = c.button->createComponentSnapshot (c.button->getLocalBounds(), false, 1.0f);
        for (auto at : { juce::Point<int> (5, c.button->getHeight() / 2), juce::Point<int> (c.button->getWidth() - 6, 4),
                         juce::Point<int> (c.button->getWidth() - 6, c.button->getHeight() - 5) })
            EXPECT_LE (distance (image.getPixelAt (at.x, at.y), c.face), 6)
                << c.button->getName() << " " << at.toString() << " " << image.getPixelAt (at.x, at.y).toDisplayString (false);
    }
    kvtest::writeScreenshot (popup, "StatusBarPopup");

    item->togglePopup();
}

} // namespace StatusPopupLookTestFile
