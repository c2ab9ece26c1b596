/*
 * Checks the side buttons of a tabbed panel: their 33-pixel rows, the active index, clicks, and
 * drags that swap or remove a button. The fixture builds one layer with three buttons that share a
 * recording delegate. Mouse events go to the panel, and the delegate's answer decides whether a
 * drop changes the order or the button returns to its row. The last tests turn to the panel
 * itself, with its layers, their contents and the player bar.
 */
#include "client/app/KVLWMenuForMessagesComponent.h"
#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/ui/kit/KVTipsManager.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <memory>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace TabButtonsBarTestFile
{

namespace
{
    /** A content that owns three side buttons and answers for them as the test says. */
    struct SideButtonOwner : public KVLaunchWindowTabContentComponent
    {
        long getNumDatas() override { return numDatas; }

        // The request is noted before the answer is given, so a refused swap is recorded too. For
        // a drag, first is the button dropped on and second the dragged one.
        bool swap (long first, long second) override
        {
            swaps.push_back ({ first, second });
            return allowSwap;
        }

        // True lets the bar drop the button, false sends it back to its row.
        bool sideButtonRemoved (long index) override
        {
            removals.push_back (index);
            return allowRemoval;
        }

        void sideButtonClicked (long index) override { clicks.push_back (index); }

        // A button whose index is not below this number cannot be dragged. Three covers all the
        // buttons the fixture adds.
        long numDatas = 3;
        bool allowSwap = true;
        bool allowRemoval = false;
        std::vector<std::pair<long, long>> swaps;
        std::vector<long> removals;
        std::vector<long> clicks;
    };

    struct TabButtons : public ::testing::Test
    {
        void SetUp() override
        {
            panel = std::make_unique<KVLaunchWindowTabbedPanel>();
            panel->setBounds (0, 0, 600, 400);
            layer = panel->addLayer();
            for (auto* name : { "Drums", "Keys", "Pads" })
                panel->addButton ((unsigned long) layer, name, {}, &owner, -1);
        }

        void TearDown() override
        {
            // The buttons point to owner as their delegate, so the panel that holds them goes
            // first.
            panel.reset();
            KVLWMenuForMessagesComponent::deleteInstance();
            KVTipsManager::deleteInstance();
        }

        KVLWTabButtonsBar& bar() { return *panel->getBar (layer); }
        // Looks the button up by place on each call, so after a swap it gives the text of
        // whichever button stands there now.
        juce::String textAt (int i) { return bar().buttonByIndex ((unsigned long) i)->getButtonText(); }

        /** A mouse event on `button` at a point given in the panel's coordinates. */
        juce::MouseEvent event (KVLaunchWindowTabBarButton& button, juce::Point<int> inPanel, bool dragged)
        {
            // JUCE gives mouse positions relative to the event's component. Converting at each
            // call keeps the point right even if the button has moved since the press.
            const auto position = button.getLocalPoint (panel.get(), inPanel).toFloat();
            const auto now = juce::Time::getCurrentTime();
            return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     &button, &button, now, pressedAt, now, 1, dragged };
        }

        /** Presses the button at its middle, drags to `to` (panel coordinates) and releases. */
        void dragButton (int index, juce::Point<int> to)
        {
            auto* button = bar().buttonByIndex ((unsigned long) index);
            const auto from = panel->getLocalPoint (button, button->getLocalBounds().getCentre());
            // This must be set before the first event is built, since event() passes it on as the
            // mouse-down position. It is in the button's coordinates, while from is in the
            // panel's.
            pressedAt = button->getLocalBounds().getCentre().toFloat();
            panel->mouseDown (event (*button, from, false));
            panel->mouseDrag (event (*button, to, true));
            panel->mouseUp (event (*button, to, true));
        }

        SideButtonOwner owner;
        std::unique_ptr<KVLaunchWindowTabbedPanel> panel;
        long layer = 0;
        juce::Point<float> pressedAt;
    };
}

TEST_F (TabButtons, BackButtonTopsTheBarWithoutCountingAsAButton)
{
    bar().addBackButton();
    bar().addBackButton();   // once only

    ASSERT_NE (bar().getBackButton(), nullptr);
    EXPECT_EQ (bar().getBackButton()->getY(), 0);
    EXPECT_EQ (bar().getBackButton()->getButtonType(), KVLaunchWindowTabBarButton::ButtonBack);
    // The back button takes the first row, so the others stand at 33, 66 and 99 instead of 0, 33
    // and 66.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (bar().buttonByIndex ((unsigned long) i)->getY(), 33 * (i + 1));

    EXPECT_EQ (bar().getNumOfButtons(), 3);
    // Three rows of 33 make 99; the back button's row is left out, as it is from the count and the
    // indices.
    EXPECT_EQ (bar().calculateBestHeight(), 99);
    EXPECT_EQ (bar().indexOfButton (bar().getBackButton()), -1);
    EXPECT_EQ (bar().buttonByIndex (3), nullptr);

    bar().removeBackButton();
    EXPECT_EQ (bar().getBackButton(), nullptr);
    EXPECT_EQ (bar().buttonByIndex (0)->getY(), 0);
}

TEST_F (TabButtons, ButtonAtPositionIsStrictlyInsideARow)
{
    struct Case { int y; const char* expected; };
    // Rows meet at 33 and 66, and a point on such a border, or on the outer ones at 0 and 99,
    // belongs to no button.
    const Case cases[] = { { 0, nullptr }, { 1, "Drums" }, { 33, nullptr }, { 34, "Keys" }, { 98, "Pads" }, { 99, nullptr } };

    for (const auto& c : cases)
    {
        auto* found = bar().getButtonAtPosition (500, c.y, nullptr);
        // A null expected text becomes an empty juce::String, the same value used when no button
        // is found, so the two compare equal.
        EXPECT_EQ (found != nullptr ? found->getButtonText() : juce::String(), juce::String (c.expected)) << c.y;
    }
    // y = 10 lies in the row of "Drums", but "Drums" itself is passed as the third argument, and
    // then no button is found there.
    EXPECT_EQ (bar().getButtonAtPosition (0, 10, bar().buttonByIndex (0)), nullptr);
}

TEST_F (TabButtons, ActiveIndexNamesAPlaceAndIgnoresIndicesWithoutAButton)
{
    bar().setActiveTabButtonIndex (1);
    bar().setActiveTabButtonIndex (3);   // equal to the number of buttons
    EXPECT_EQ (bar().getActiveTabButtonIndex(), 1u);

    // The swap puts "Pads" in place 1 and "Keys" in place 2. The active index stays 1, so the
    // highlight now falls on another button.
    bar().swapButtons (1, 2);
    EXPECT_EQ (bar().getActiveTabButtonIndex(), 1u);
    EXPECT_EQ (textAt (1), "Pads");

    bar().swapButtons (0, 7);   // out of range: no change
    EXPECT_EQ (textAt (0), "Drums");
}

TEST_F (TabButtons, ClickTellsTheDelegateAndMarksTheButtonActive)
{
    bar().buttonByIndex (2)->triggerClick();
    // triggerClick is delivered through the message loop, so the delegate hears of it during this
    // pumping.
    kvtest::pumpFor (20);
    EXPECT_EQ (owner.clicks, (std::vector<long> { 2 }));
    EXPECT_EQ (bar().getActiveTabButtonIndex(), 2u);

    // A command button without a delegate leaves the highlight where it is.
    auto* command = panel->addButton ((unsigned long) layer, "Command", {}, nullptr, -1);
    command->triggerClick();
    kvtest::pumpFor (20);
    EXPECT_EQ (bar().getActiveTabButtonIndex(), 2u);
    EXPECT_FALSE (command->isInterestedInFileDrag ({ "/tmp/a.wav" }));
}

TEST_F (TabButtons, DraggingOntoAnotherButtonSwapsThemWhenTheDelegateAgrees)
{
    // The bar is 190 wide, so x = 95 is its middle, and y = 83 falls in the third row, 66 to 99.
    // The delegate is therefore asked about 2 and 0.
    dragButton (0, { 95, 83 });   // onto "Pads"
    ASSERT_EQ (owner.swaps.size(), 1u);
    EXPECT_EQ (owner.swaps[0], (std::pair<long, long> { 2, 0 }));
    EXPECT_EQ (textAt (0), "Pads");
    EXPECT_EQ (textAt (2), "Drums");

    // After the drop every button is back in its row.
    EXPECT_EQ (bar().getDraggedButton(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (bar().buttonByIndex ((unsigned long) i)->getPosition(), juce::Point<int> (0, 33 * i)) << i;

    owner.allowSwap = false;
    // "Pads" now stands first, and y = 50 falls in the second row, 33 to 66.
    dragButton (0, { 95, 50 });   // onto "Keys", refused
    EXPECT_EQ (textAt (0), "Pads");
    EXPECT_EQ (textAt (1), "Keys");
    EXPECT_EQ (bar().buttonByIndex (0)->getPosition(), juce::Point<int> (0, 0));
}

TEST_F (TabButtons, DroppedBeyondTheEdgeTheDelegateDecidesWhetherTheButtonGoes)
{
    // The panel is 600 wide, so x = 620 lies outside. The delegate is asked once, with the
    // button's index.
    dragButton (1, { 620, 50 });   // right of the panel, refused
    EXPECT_EQ (owner.removals, (std::vector<long> { 1 }));
    EXPECT_EQ (bar().getNumOfButtons(), 3);
    EXPECT_EQ (bar().buttonByIndex (1)->getPosition(), juce::Point<int> (0, 33));

    owner.allowRemoval = true;
    dragButton (1, { -5, 50 });
    EXPECT_EQ (bar().getNumOfButtons(), 2);
    EXPECT_EQ (textAt (1), "Pads");
    // "Pads" moves up from 66 to 33 to close the gap.
    EXPECT_EQ (bar().buttonByIndex (1)->getPosition(), juce::Point<int> (0, 33));
}

TEST_F (TabButtons, ButtonsWithoutDataAreNotDragged)
{
    owner.numDatas = 1;   // only the first button carries data
    // The same drop point would ask for a removal if the button could be dragged, so two empty
    // lists show that the drag did not start.
    dragButton (2, { -5, 10 });
    EXPECT_TRUE (owner.removals.empty());
    EXPECT_TRUE (owner.swaps.empty());
    EXPECT_EQ (bar().getNumOfButtons(), 3);
}

TEST_F (TabButtons, SecondTabInTheSoundLibraryLayerReplacesTheFirst)
{
    const auto second = panel->addLayer();
    KVLaunchWindowTabContentComponent first, replacement;
    EXPECT_EQ (panel->addTab (second, &first), 0);
    // Index 0 again: the new content takes the place of the old one instead of following it, and
    // neither gets a button.
    EXPECT_EQ (panel->addTab (second, &replacement), 0);
    EXPECT_EQ (panel->GetContentComponent (second, 0), &replacement);
    EXPECT_EQ (panel->getBar (second)->getNumOfButtons(), 0);

    // An unknown layer or a null content is refused with -1, and a button for an unknown layer
    // with null.
    EXPECT_EQ (panel->addTab (7, &first), -1);
    EXPECT_EQ (panel->addTab (second, nullptr), -1);
    EXPECT_EQ (panel->addButton (9, "None", {}, nullptr, -1), nullptr);
}

TEST_F (TabButtons, PlayerBarMovesToAVisibleHostAndBack)
{
    auto* player = panel->getPlayerComponent();
    ASSERT_NE (player, nullptr);
    EXPECT_EQ (player->getParentComponent(), panel.get());
    // The bar takes 190 of the 600 pixels, leaving 410. The player is 45 high and sits at the
    // bottom, at 400 - 45 = 355, with the content above it.
    EXPECT_EQ (player->getBounds(), juce::Rectangle<int> (190, 355, 410, 45));
    EXPECT_EQ (panel->getContentArea().getBounds(), juce::Rectangle<int> (190, 0, 410, 355));

    juce::Component host;
    // The panel follows the host as its component listener, so showing or hiding the host is
    // enough to move the player.
    host.addComponentListener (panel.get());
    host.setVisible (true);
    EXPECT_EQ (player->getParentComponent(), &host);
    EXPECT_EQ (panel->getContentArea().getHeight(), 400);   // the content takes the whole height

    host.setVisible (false);
    EXPECT_EQ (player->getParentComponent(), panel.get());
    host.removeComponentListener (panel.get());
}

} // namespace TabButtonsBarTestFile
