// The status-bar popup of the running application, opened from its tray icon, draws with the
// notifications look: flat tab buttons in their own colours, not the general grey ones. Open and
// left alone, it draws nothing more: nothing in it repaints without a change, and each repaint of
// any child would draw the popup's shadow beneath it again.

#include "ReachableViewsFixture.h"

#include "client/app/StatusItem.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/ui/kit/skins/KVBarsNotificationsLookAndFeel.h"
#include "support/CountedPaints.h"
#include "support/XvfbTray.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StatusPopupLookTestFile
{

namespace
{
    struct StatusPopupLook : public kvtest::ReachableViews
    {
        /** The application after a login, and its popup as the person's click on the icon in
            the tray opens it. */
        void openFromTheTray()
        {
            ASSERT_NE (tray.display, nullptr);
            start();
            item = StatusItem::getInstanceWithoutCreating();
            ASSERT_NE (item, nullptr);
            ASSERT_TRUE (kvtest::pumpUntil ([this] { return item->iconWindow() != 0; }, 5000));

            item->togglePopup();
            ASSERT_TRUE (kvtest::pumpUntil ([this] { return item->getPopup().isShowing(); }, 5000));
        }

        kvtest::TrayTestLock serial;
        kvtest::FakeTray tray;
        StatusItem* item = nullptr;
    };

    int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    }
}

TEST_F (StatusPopupLook, ThePopupFromTheTrayIconDrawsItsTabButtonsFlatInTheirOwnColours)
{
    ASSERT_NO_FATAL_FAILURE (openFromTheTray());
    auto& popup = item->getPopup();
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

TEST_F (StatusPopupLook, AnOpenPopupLeftAloneIsNotDrawnAgain)
{
    ASSERT_NO_FATAL_FAILURE (openFromTheTray());
    auto& popup = item->getPopup();
    // It fades in and takes its height.
    ASSERT_TRUE (kvtest::pumpUntil ([&popup] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&popup); }, 5000));
    kvtest::pumpFor (300);

    kvtest::CountedPaints paints;
    popup.setComponentEffect (&paints);   // which draws it once
    ASSERT_TRUE (kvtest::pumpUntil ([&paints] { return paints.count > 0; }, 5000));
    paints.count = 0;

    kvtest::pumpFor (1000);
    EXPECT_EQ (paints.count, 0) << "the popup was drawn again while nothing changed";

    popup.setComponentEffect (nullptr);
    item->togglePopup();
}

} // namespace StatusPopupLookTestFile
