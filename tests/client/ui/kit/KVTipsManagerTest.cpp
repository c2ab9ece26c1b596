// The onboarding tips on a stand-in for the launch window's content: the pin on registered
// anchors, the call-out with its buttons, tab switches, and the show-tips switch in the
// logged-in user's database.

#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/kit/KVTipContentComponent.h"
#include "client/ui/kit/KVTipPinComponent.h"
#include "client/ui/kit/KVTipsManager.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

#include <set>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVTipsManagerTestFile
{

using kvtest::pumpFor;
using kvtest::pumpUntil;

namespace
{
    // Gives each test a logged-in session, a window with three real buttons, and a fresh manager
    // holding six anchors, one for each tip of the first tab. Three anchors are components and
    // three are plain rectangles in the window, standing for table columns.
    struct TipsTest : public ::testing::Test
    {
        void SetUp() override
        {
            // With the check answering true, popups do not depend on which window is in front on
            // the test display.
            KVPopupDialog::setForegroundCheck ([] { return true; });
            juce::LookAndFeel::setDefaultLookAndFeel (&root);
            ASSERT_TRUE (session.logIn ("jdoe", 1));
            // Drops a manager left by an earlier test. The next tips() call makes a new one, and
            // because the login comes first, it reads the show-tips switch of this user.
            KVTipsManager::deleteInstance();

            content.setBounds (50, 50, 900, 600);
            content.addToDesktop (0);
            content.setVisible (true);

            // The component IDs set here are the same texts the built-in tips carry as their ids,
            // which is how a tip and its anchor are matched. A changed word would leave a tip
            // without an anchor.
            place (startButton, "Start new project button", { 100, 100, 120, 40 });
            place (registerButton, "Register project manually button", { 300, 100, 160, 40 });
            place (locationButton, "Files table: location", { 300, 300, 100, 20 });
            locationButton.onClick = [this] { ++locationClicks; };

            tips().setHost (&content);
            tips().addComponent (new KVTippableComponent (&startButton));
            tips().addComponent (new KVTippableComponent (&registerButton));
            tips().addComponent (new KVTippableComponent ({ 100, 300, 200, 20 }, "Files table: name"));
            tips().addComponent (new KVTippableComponent (&locationButton));
            tips().addComponent (new KVTippableComponent ({ 400, 300, 100, 20 }, "Files table: status"));
            tips().addComponent (new KVTippableComponent ({ 500, 300, 100, 20 }, "Files table: project"));
        }

        void TearDown() override
        {
            // Popups are closed first, while the window they are children of and the manager still
            // exist. The manager then goes before the window it was given as host.
            closePopups();
            KVTipsManager::deleteInstance();
            content.removeFromDesktop();
            juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            KVPopupDialog::setForegroundCheck ({});
        }

        void place (juce::TextButton& b, const char* id, juce::Rectangle<int> bounds)
        {
            b.setComponentID (id);
            b.setButtonText (id);
            content.addAndMakeVisible (b);
            b.setBounds (bounds);
        }

        // Looks the instance up on each call, so after deleteInstance() the next use works on a
        // new manager. A reference kept across that call would dangle.
        static KVTipsManager& tips() { return *KVTipsManager::getInstance(); }

        /** Where the pin sits once its move has ended. */
        juce::Rectangle<int> pinBounds()
        {
            // Passing true sends moving components straight to their final places. Some tests call
            // this just for that effect, to have the pin in place before a click. Without a pin
            // the result is an empty rectangle.
            tips().getAnimator().cancelAllAnimations (true);
            return tips().getPin() != nullptr ? tips().getPin()->getBounds() : juce::Rectangle<int>();
        }

        static juce::Rectangle<int> centredPin (juce::Rectangle<int> area)
        {
            // The pin is 40 by 40, so its corner lies 20 pixels up and left of the area's centre.
            // For the start button at 100, 100 with size 120 by 40 that gives x = 100 + 60 - 20 =
            // 140 and y = 100 + 20 - 20 = 100.
            return { area.getX() + area.getWidth() / 2 - 20, area.getY() + area.getHeight() / 2 - 20, 40, 40 };
        }

        // A left click opens the tip's call-out, a right click skips to the next tip. The event
        // goes straight to the pin at its centre. If there is no pin, the ASSERT leaves just this
        // helper and the calling test runs on.
        void click (bool left)
        {
            auto* pin = tips().getPin();
            ASSERT_NE (pin, nullptr);
            const auto mods = left ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys::rightButtonModifier;
            pin->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 20.0f }, mods, 1.0f,
                                            0, 0, 0, 0, pin, pin, juce::Time::getCurrentTime(), { 20.0f, 20.0f },
                                            juce::Time::getCurrentTime(), 1, false));
        }

        KVPopupDialog* openPopup()
        {
            // The call-out is a direct child of the host window and not a window of its own, so
            // searching one level is enough.
            for (auto* child : content.getChildren())
                if (auto* popup = dynamic_cast<KVPopupDialog*> (child))
                    return popup;
            return nullptr;
        }

        // Goes from the popup to its tip content and to the buttons in it. Null comes back both
        // when no popup is open and when the name is not found, so tests can poll it while the
        // call-out is still being made.
        juce::Button* popupButton (const juce::String& name)
        {
            if (auto* popup = openPopup())
                for (auto* c : popup->getChildren())
                    if (auto* tip = dynamic_cast<KVTipContentComponent*> (c))
                        for (auto* b : tip->getChildren())
                            if (b->getName() == name)
                                return dynamic_cast<juce::Button*> (b);
            return nullptr;
        }

        void closePopups()
        {
            // Dismissal may take effect later through the message loop, hence the wait of up to 3
            // seconds. With no popup open this returns at once.
            if (auto* popup = openPopup())
                popup->dismiss();
            pumpUntil ([this] { return openPopup() == nullptr; }, 3000);
        }

        // The buttons are declared after the window that holds them, so they are destroyed first
        // and leave it while it still exists; the look-and-feel goes last.
        KVAppLookAndFeel root;
        kvtest::ClientSession session;
        juce::Component content;
        juce::TextButton startButton, registerButton, locationButton;
        int locationClicks = 0;
    };
}

TEST_F (TipsTest, TheBuiltInTipsAndTheirTexts)
{
    // Tips are looked up by the tab's place counted from 1, while the tips in a tab are counted
    // from 0. activeTabChanged, used further down, counts tabs from 0.
    const auto& first = tips().getTips (1);
    ASSERT_EQ (first.size(), 6u);
    EXPECT_EQ (first[0].getStrId(), "Start new project button");
    EXPECT_EQ (first[5].getTitle(), "The cloud project");
    // The flag marks tips that click their anchor as they open. These are the location and status
    // columns, the fourth and fifth tips.
    EXPECT_TRUE (first[3].getFlag());
    EXPECT_TRUE (first[4].getFlag());
    EXPECT_FALSE (first[2].getFlag());
    // Compared character for character, with the line ends and the wording exactly as the tip
    // holds them.
    EXPECT_EQ (first[4].getDescription(),
               "-  This column shows the current tracking status of your files;\r\n"
               "- \"Track\" will create a cloud project and push the changes only when you manually request it;\r\n"
               "- \"Backup\" will create a cloud and push the changes as soon as you saves your changes in your software;\r\n"
               "- You can disable the tracking at anytime by switching to \"OFF\"");
    // The notifications tip belongs to the Notifications tab (the sixth button of the column).
    ASSERT_EQ (tips().getTips (6).size(), 1u);
    EXPECT_EQ (tips().getTips (6)[0].getTitle(), "How notifications works");
    // Tabs without tips, and a number that belongs to no tab, give an empty list, so callers need
    // no range check of their own.
    EXPECT_TRUE (tips().getTips (7).empty());
    EXPECT_TRUE (tips().getTips (3).empty());
    EXPECT_TRUE (tips().getTips (42).empty());
}

TEST_F (TipsTest, ThePinWalksTheAnchorsOfTheFirstTabAndLeavesAfterTheLast)
{
    tips().start();
    ASSERT_TRUE (tips().isShowing());
    EXPECT_EQ (tips().getTipPosition (1), 0);
    EXPECT_EQ (pinBounds(), centredPin (startButton.getBounds()));
    EXPECT_TRUE (tips().getPin()->isVisible());
    // The overlay covers the whole anchor, whereas the pin keeps its own size and sits at the
    // anchor's centre.
    EXPECT_EQ (tips().getOverlay()->getBounds(), startButton.getBounds());

    // A right click skips to the next tip without opening anything.
    click (false);
    EXPECT_EQ (tips().getTipPosition (1), 1);
    EXPECT_EQ (pinBounds(), centredPin (registerButton.getBounds()));
    EXPECT_EQ (openPopup(), nullptr);

    tips().nextTip();
    EXPECT_EQ (pinBounds(), centredPin ({ 100, 300, 200, 20 }));
    // Three steps from position 2 reach 5, the last tip, passing the location and status columns
    // without opening them.
    tips().nextTip();
    tips().nextTip();
    tips().nextTip();
    EXPECT_EQ (tips().getTipPosition (1), 5);
    EXPECT_EQ (pinBounds(), centredPin ({ 500, 300, 100, 20 }));

    // The last tip offers no "Next"; "Done" removes the pin and keeps the switch on.
    click (true);
    ASSERT_TRUE (pumpUntil ([this] { return popupButton ("doneTextButton") != nullptr; }));
    // The button exists but is hidden, so the pointer is valid here; a missing button would be
    // null.
    EXPECT_FALSE (popupButton ("nextTextButton")->isVisible());
    EXPECT_FALSE (tips().getPin()->isPulsing());
    popupButton ("doneTextButton")->triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return ! tips().isShowing(); }));
    // Done ends the walk for now and leaves the user's switch on, unlike the stop button, which
    // turns it off.
    EXPECT_TRUE (tips().getShowTips());
    closePopups();

    // A later start begins again at the first tip.
    tips().start();
    EXPECT_EQ (tips().getTipPosition (1), 0);
    EXPECT_EQ (pinBounds(), centredPin (startButton.getBounds()));
}

TEST_F (TipsTest, NextInTheCallOutMovesOnAndClosingItMakesThePinPulseAgain)
{
    tips().start();
    click (true);
    ASSERT_TRUE (pumpUntil ([this] { return popupButton ("nextTextButton") != nullptr; }));
    EXPECT_TRUE (popupButton ("nextTextButton")->isVisible());
    EXPECT_NE (popupButton ("stopTipsButton"), nullptr);
    EXPECT_EQ (openPopup()->findColour (KVPopupDialog::backgroundColourId), juce::Colours::white);

    // At rest under the open call-out, the pin's timer stops; it runs again as it pulses.
    auto* pin = tips().getPin();
    ASSERT_TRUE (pumpUntil ([pin] { return pin->isIdle() && ! pin->isTicking(); }, 3000));
    popupButton ("nextTextButton")->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return openPopup() == nullptr; }));
    ASSERT_TRUE (pumpUntil ([pin] { return pin->isPulsing(); }));
    // A frame count above 2 shows that the timer really advances the pulse and has not just been
    // started.
    EXPECT_TRUE (pumpUntil ([pin] { return pin->isTicking() && pin->getFrameCount() > 2; }));
    EXPECT_EQ (tips().getTipPosition (1), 1);
    EXPECT_EQ (pinBounds(), centredPin (registerButton.getBounds()));
}

TEST_F (TipsTest, OpeningAClickingTipClicksAButtonAnchorOnceAndAnAreaAnchorNever)
{
    tips().start();
    tips().nextTip();
    tips().nextTip();
    tips().nextTip();
    ASSERT_EQ (tips().getCurrentTip()->getStrId(), "Files table: location");

    // While the pin moves a proxy stands in for it; a click waits for its arrival.
    pinBounds();
    click (true);
    ASSERT_TRUE (pumpUntil ([this] { return locationClicks > 0; }));
    // Gives a second, unwanted click time to arrive before the count is checked.
    pumpFor (30);
    EXPECT_EQ (locationClicks, 1);
    closePopups();

    tips().nextTip();
    // The status tip is flagged too, but its anchor is a rectangle with no button behind it.
    // Opening it must show the call-out and leave the count at 1.
    ASSERT_EQ (tips().getCurrentTip()->getStrId(), "Files table: status");
    pinBounds();
    click (true);
    ASSERT_TRUE (pumpUntil ([this] { return openPopup() != nullptr; }));
    pumpFor (30);
    EXPECT_EQ (locationClicks, 1);
}

TEST_F (TipsTest, ATabWithoutTipsHidesThePinAndComingBackShowsTheSameTip)
{
    tips().start();
    tips().nextTip();
    EXPECT_EQ (pinBounds(), centredPin (registerButton.getBounds()));

    // Tab 2 counted from 0 is the third tab, whose tip list is empty. The pin and the overlay are
    // hidden and not deleted, so the walk can be taken up again.
    tips().activeTabChanged (2);
    EXPECT_EQ (tips().getActiveTab(), 2);
    EXPECT_FALSE (tips().getPin()->isVisible());
    EXPECT_FALSE (tips().getOverlay()->isVisible());

    tips().activeTabChanged (0);
    // The position is kept for the tab while another one is active, so coming back does not
    // restart at the first tip.
    EXPECT_EQ (tips().getTipPosition (1), 1);
    EXPECT_TRUE (tips().getPin()->isVisible());
    EXPECT_EQ (pinBounds(), centredPin (registerButton.getBounds()));
}

TEST_F (TipsTest, AHiddenAnchorHidesThePinUntilItShowsAgain)
{
    tips().start();
    tips().nextTip();
    pinBounds();

    // No message loop runs between this change and the check, so the pin has to follow its
    // anchor's visibility at once.
    registerButton.setVisible (false);
    EXPECT_FALSE (tips().getPin()->isVisible());
    registerButton.setVisible (true);
    EXPECT_TRUE (tips().getPin()->isVisible());

    // The pin follows a moved anchor: 600 + 80 - 20 = 660 and 400 + 20 - 20 = 400.
    registerButton.setTopLeftPosition (600, 400);
    EXPECT_EQ (pinBounds(), centredPin (registerButton.getBounds()));
}

TEST_F (TipsTest, StopTipsTurnsTheSwitchOffForTheNextRunAndTheCommandBringsThemBack)
{
    tips().start();
    tips().nextTip();
    pinBounds();
    click (true);
    ASSERT_TRUE (pumpUntil ([this] { return popupButton ("stopTipsButton") != nullptr; }));
    popupButton ("stopTipsButton")->triggerClick();
    ASSERT_TRUE (pumpUntil ([] { return ! tips().isShowing(); }));
    EXPECT_FALSE (tips().getShowTips());
    closePopups();

    // The next run reads the switch from the database.
    KVTipsManager::deleteInstance();
    // A new manager already knows that the tips are off, so the value was stored by the old one
    // when Stop was clicked. start() must then show nothing, even with a host set.
    EXPECT_FALSE (tips().getShowTips());
    tips().setHost (&content);
    tips().start();
    EXPECT_FALSE (tips().isShowing());

    // The show command: the switch on again, the tips from the first place of this run.
    tips().setShowTips (true);
    KVTipsManager::deleteInstance();
    EXPECT_TRUE (tips().getShowTips());
}

TEST_F (TipsTest, AnUnregisteredAnchorEndsTheTips)
{
    KVTipsManager::deleteInstance();
    tips().setHost (&content);
    tips().addComponent (new KVTippableComponent (&startButton));
    tips().start();
    ASSERT_TRUE (tips().isShowing());
    // None of the tips after the first has a registered anchor, so there is nowhere left to go and
    // the walk ends. The pin is removed altogether, not hidden as on a tab without tips.
    tips().nextTip();
    EXPECT_FALSE (tips().isShowing());
    EXPECT_EQ (tips().getPin(), nullptr);
}

TEST_F (TipsTest, NextPassesOverATipWhoseAnchorIsCoveredAndTheLastOneSeenOffersNoNext)
{
    KVTipsManager::deleteInstance();
    tips().setHost (&content);
    tips().addComponent (new KVTippableComponent (&startButton));
    tips().addComponent (new KVTippableComponent (&registerButton));
    tips().addComponent (new KVTippableComponent (&locationButton));

    // A view in front of the location's anchor, as an empty screen stands over an empty table.
    juce::Component cover;
    content.addAndMakeVisible (cover);
    // The cover spans 250 to 550 across and 250 to 450 down. The location button at 300, 300 lies
    // wholly under it, the register button at y = 100 does not. Being added last, it is in front
    // of the buttons.
    cover.setBounds (250, 250, 300, 200);

    tips().start();
    tips().nextTip();
    ASSERT_EQ (tips().getTipPosition (1), 1);
    pinBounds();
    click (true);
    // At position 1 nothing further can be shown: the name, status and project tips have no anchor
    // here and the location is covered. So the call-out hides Next, although four more tips exist
    // in the list.
    ASSERT_TRUE (pumpUntil ([this] { return popupButton ("doneTextButton") != nullptr; }));
    EXPECT_FALSE (popupButton ("nextTextButton")->isVisible());
    closePopups();

    // Passing over what is not seen ends the walk, as after the last tip.
    tips().nextTip();
    EXPECT_FALSE (tips().isShowing());

    // Once the anchor is seen, a new start walks on to it from the first tip (the name's tip,
    // with no anchor, is passed over too).
    cover.setVisible (false);
    tips().start();
    ASSERT_EQ (tips().getTipPosition (1), 0);
    tips().nextTip();
    pinBounds();
    click (true);
    ASSERT_TRUE (pumpUntil ([this] { return popupButton ("nextTextButton") != nullptr; }));
    EXPECT_TRUE (popupButton ("nextTextButton")->isVisible());
    popupButton ("nextTextButton")->triggerClick();
    ASSERT_TRUE (pumpUntil ([this] { return openPopup() == nullptr; }));
    // Next went from 1 to 3 and skipped the name's tip at 2. The pin then stands at 300 + 50 - 20
    // = 330 and 300 + 10 - 20 = 290.
    EXPECT_EQ (tips().getTipPosition (1), 3);
    EXPECT_EQ (pinBounds(), centredPin (locationButton.getBounds()));
}

TEST_F (TipsTest, TheAnchorIsLookedAtOnlyWhileItsWindowShows)
{
    tips().start();
    ASSERT_TRUE (tips().isShowing());

    // The pin goes with its anchor, and its timer with it.
    struct Case { const char* what; bool windowShown; bool looking; };
    for (const auto& c : { Case { "window shown", true, true }, Case { "window hidden", false, false },
                           Case { "shown again", true, true } })
    {
        // Hiding the window leaves the button's own visible flag on, so the pin must react to
        // whether the anchor really shows on screen. The checks follow without any pumping, so the
        // change takes effect at once.
        content.setVisible (c.windowShown);
        EXPECT_EQ (tips().isLookingAtTheAnchor(), c.looking) << c.what;
        EXPECT_EQ (tips().getPin()->isVisible(), c.windowShown) << c.what;
        EXPECT_EQ (tips().getPin()->isTicking(), c.windowShown) << c.what;
    }

    // Shown again, it follows the anchor as before.
    startButton.setBounds (120, 140, 120, 40);
    EXPECT_EQ (pinBounds(), centredPin (startButton.getBounds()));
}

TEST (TipPin, PulsesInACycleOf48FramesAndRestsWhenAsked)
{
    // The pin needs a manager to refer to but no host or login. It is driven by hand through
    // update(), so no timing enters the results.
    KVTipPinComponent pin (*KVTipsManager::getInstance());
    juce::Image image (juce::Image::ARGB, 40, 40, true);

    // Starts above any size the pin reaches, so the first frame replaces it. The largest size is
    // gathered from frame 48 on, which leaves the first cycle out and measures two whole ones.
    double smallestOuter = 100, largestOuterAfterFirst = 0;
    for (int frame = 0; frame < 48 * 3; ++frame)
    {
        pin.update();
        juce::Graphics g (image);
        pin.paint (g);
        smallestOuter = juce::jmin (smallestOuter, pin.getOuterDiameter());
        if (frame >= 48)
            largestOuterAfterFirst = juce::jmax (largestOuterAfterFirst, pin.getOuterDiameter());
    }
    EXPECT_NEAR (smallestOuter, 26.8, 1e-9);
    EXPECT_NEAR (largestOuterAfterFirst, 38.35, 1e-6);
    EXPECT_GE (pin.getInnerDiameter(), 5.94);
    // The centre must be a clear blue: almost no red, plenty of blue. The same image is painted
    // over for all 144 frames without being wiped in between.
    EXPECT_LE (image.getPixelAt (20, 20).getRed(), 2);
    EXPECT_GT (image.getPixelAt (20, 20).getBlue(), 100);
    KVTipsManager::deleteInstance();
}

TEST (TipPin, TicksThirtyTimesASecondOnlyWhileItIsSeenAndWaitsOutItsStillFramesInOneTick)
{
    juce::Component window;
    // The window outlives the pin, which sits in an inner block so that it is gone before the
    // manager it refers to is deleted at the end.
    window.setBounds (100, 100, 200, 200);
    {
        KVTipPinComponent pin (*KVTipsManager::getInstance());
        window.addAndMakeVisible (pin);
        window.addToDesktop (0);

        struct Case { const char* what; bool windowShown; int ticks; };
        for (const auto& c : { Case { "window shown", true, 30 }, Case { "window hidden", false, 1 }, Case { "shown again", true, 30 } })
        {
            window.setVisible (c.windowShown);
            // The rate is read after one more frame, since update() is where the pin adapts to
            // being seen or not. The delay is a whole number of milliseconds: 1000 / 30 = 33 while
            // shown, 1000 / 1 = 1000 while the window is hidden.
            pin.update();
            EXPECT_EQ (pin.getTicksPerSecond(), c.ticks) << c.what;
            EXPECT_EQ (pin.getNextFrameDelay(), 1000 / c.ticks) << c.what;
            // With just its window hidden, the pin keeps ticking once a second. Hidden itself, as
            // checked below, it stops altogether.
            EXPECT_TRUE (pin.isTicking()) << c.what;
        }
        pin.setVisible (false);
        EXPECT_FALSE (pin.isTicking()) << "hidden itself, it waits to be shown";
        pin.setVisible (true);
        EXPECT_TRUE (pin.isTicking());

        // Seen: a frame's length after each frame up to the last that moves, then the still
        // frames' at once.
        for (int frame = pin.getFrameCount() + 1; frame <= KVTipPinComponent::lastMovingFrame; ++frame)
        {
            pin.update();
            ASSERT_EQ (pin.getFrameCount(), frame);
            // A moving frame is followed by one frame's length, 33 ms. The last moving one is
            // followed by 30 * 33 = 990 ms, so the still part of the cycle costs a single wake-up.
            EXPECT_EQ (pin.getNextFrameDelay(), frame < KVTipPinComponent::lastMovingFrame ? 33 : 30 * 33) << frame;
        }

        // Running: the still frames pass in one tick of about a second, and the next cycle
        // starts on the beat.
        ASSERT_TRUE (pumpUntil ([&] { return pin.getFrameCount() == 2; }, 5000));
        ASSERT_TRUE (pumpUntil ([&] { return pin.getFrameCount() == KVTipPinComponent::cycleFrames - 1; }, 5000));
        const auto restStart = juce::Time::getMillisecondCounterHiRes();
        std::set<int> framesSeen;
        // Each poll notes the frame it sees until the next cycle starts at 1, so a pin that
        // stepped through its still frames one by one would leave them in the set.
        ASSERT_TRUE (pumpUntil ([&] { framesSeen.insert (pin.getFrameCount()); return pin.getFrameCount() == 1; }, 5000));
        // The limit lies a little under the 990 ms of the rest, because polling may notice its
        // beginning late.
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - restStart, 950.0);
        // The frames between the last moving one and the end of the cycle must be jumped over, so
        // none of them may have been seen.
        for (int still = KVTipPinComponent::lastMovingFrame + 1; still < KVTipPinComponent::cycleFrames - 1; ++still)
            EXPECT_EQ (framesSeen.count (still), 0u) << still;
        window.removeFromDesktop();
    }
    KVTipsManager::deleteInstance();
}

} // namespace KVTipsManagerTestFile
