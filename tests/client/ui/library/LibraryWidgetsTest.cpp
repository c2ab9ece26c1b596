// The small library widgets: rating stars from the pointer, the tempo range bar and its panel.

#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/player/KVPlayerTrackBar.h"
#include "client/ui/library/KVSoundLibraryPlayerBar.h"
#include "client/ui/library/panel/MediaLibraryTreeView.h"
#include "client/ui/library/tags/KVIntervalPanel.h"
#include "client/ui/library/tags/KVTagsPanel.h"
#include "client/ui/library/widgets/KVRatingComponent.h"
#include "support/KVTestUtils.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LibraryWidgetsTestFile
{

namespace
{
    // The temporary Graphics ends with its statement, so the drawing is finished before the image
    // is returned; both refer to the same pixel data.
    juce::Image star (int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics (image).fillAll (juce::Colours::orange);
        return image;
    }

    // Hands itself to the base as the first argument, which lets a test check that this same
    // pointer comes back in applyRating.
    struct Stars : public KVRatingComponent
    {
        Stars (int rating = 0) : KVRatingComponent (this, star (15, 15), star (15, 15), rating) { setSize (95, 20); }
        bool applyRating (int r, void* o) override { applied.push_back (r); ownerSeen = o; return true; }
        std::vector<int> applied;
        void* ownerSeen = nullptr;
    };

    // With click set, the press position is the event's own position and the event counts as not
    // dragged, so the down argument is ignored. Without it, down is where the press began and the
    // event is marked as dragged.
    juce::MouseEvent mouseAt (juce::Component& c, float x, bool click, juce::Point<float> down = {})
    {
        auto& source = *juce::Desktop::getInstance().getMouseSource (0);
        const auto time = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, { x, 5.0f }, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, time, click ? juce::Point<float> (x, 5.0f) : down, time, 1, ! click);
    }

    struct RecordingBarListener : public KVIntervalBar::Listener
    {
        // Reads both values during the callback, so an entry holds the pair as it stood at that
        // notification.
        void intervalChanged (KVIntervalBar* bar) override { seen.push_back ({ bar->getLeftValue(), bar->getRightValue() }); }
        std::vector<std::pair<juce::int64, juce::int64>> seen;
    };
}

TEST (RatingStars, ThePointersXPicksTheRating)
{
    // The steps are not even: 2, 3 and 4 begin at 20, 40 and 60, but 5 begins at 78. Zero and
    // negative positions give 0, which is how a rating can be cleared, and 94 is the last pixel of
    // a component 95 wide.
    struct Case { int dx, rating; };
    for (auto c : { Case { -3, 0 }, Case { 0, 0 }, Case { 1, 1 }, Case { 18, 1 }, Case { 19, 1 }, Case { 20, 2 },
                    Case { 39, 2 }, Case { 40, 3 }, Case { 59, 3 }, Case { 60, 4 }, Case { 77, 4 }, Case { 78, 5 }, Case { 94, 5 } })
        EXPECT_EQ (KVRatingComponent::ratingForPosition (c.dx, 15), c.rating) << c.dx;
}

TEST (RatingStars, AClickAppliesOnceOnReleaseAndADragBackToTheStartNotAtAll)
{
    // 45 lies between 40 and 59, hence 3. The single entry in applied shows that press and release
    // together apply the rating once.
    Stars stars;
    stars.mouseDown (mouseAt (stars, 45.0f, true));
    stars.mouseUp (mouseAt (stars, 45.0f, true));
    EXPECT_EQ (stars.getRating(), 3);
    EXPECT_EQ (stars.applied, std::vector<int> { 3 });
    EXPECT_EQ (stars.ownerSeen, &stars);

    // The press stays at 25 through the whole gesture. The rating follows the pointer from 2 to 4
    // at 65 and back to 2, and since it ends where it started nothing is applied.
    Stars dragged (2);
    dragged.mouseDown (mouseAt (dragged, 25.0f, true));
    dragged.mouseDrag (mouseAt (dragged, 65.0f, false, { 25.0f, 5.0f }));
    EXPECT_EQ (dragged.getRating(), 4);
    dragged.mouseDrag (mouseAt (dragged, 25.0f, false, { 25.0f, 5.0f }));
    dragged.mouseUp (mouseAt (dragged, 25.0f, false, { 25.0f, 5.0f }));
    EXPECT_EQ (dragged.getRating(), 2);
    EXPECT_TRUE (dragged.applied.empty());

    // Setting the rating from code does not go through applyRating either.
    dragged.setRating (5);
    EXPECT_TRUE (dragged.applied.empty());
}

TEST (RatingStars, StarsAreDrawnAtFifteenPixelsAtMost)
{
    struct Big : public KVRatingComponent
    {
        Big (juce::Image a, juce::Image b) : KVRatingComponent (nullptr, a, b, 0) {}
        bool applyRating (int, void*) override { return true; }
    };
    // Both images share one star size: the smaller width and the smaller height of the two, capped
    // at 15. The second pair, 10x12 and 11x9, therefore gives 10x9. The component's width stays 95
    // even for smaller stars.
    Big big (star (40, 30), star (20, 22));
    EXPECT_EQ (big.getActiveStar().getWidth(), 15);
    EXPECT_EQ (big.getActiveStar().getHeight(), 15);
    Big small (star (10, 12), star (11, 9));
    EXPECT_EQ (small.getActiveStar().getWidth(), 10);
    EXPECT_EQ (small.getActiveStar().getHeight(), 9);
    EXPECT_EQ (small.getWidth(), 95);
}

TEST (IntervalBar, ValuesAreClampedAndCrossingValuesSwap)
{
    KVIntervalBar bar;
    bar.setMinValue (40);
    bar.setMaxValue (300);

    struct Case { bool left; juce::int64 value, lowBefore, highBefore, low, high; };
    const Case cases[] = {
        { true,  500, 60, 120, 120, 300 },   // clamped to 300, above the upper value: swap
        { true,  10,  60, 120, 40,  120 },
        { false, 20,  60, 120, 40,  60 },    // clamped to 40, below the lower value: swap
        { false, 999, 60, 120, 60,  300 },
        { true,  90,  60, 120, 90,  120 },
    };

    // One bar serves all cases, so each round first puts both values back to the case's starting
    // pair.
    for (const auto& c : cases)
    {
        bar.setLeftValue (c.lowBefore, false);
        bar.setRightValue (c.highBefore, false);
        // Taken after the starting pair is set, because only the call under test may exchange the
        // thumbs from here on. A changed address behind getLeftThumb is what reveals a swap.
        auto* leftThumbBefore = &bar.getLeftThumb();
        if (c.left)
            bar.setLeftValue (c.value, false);
        else
            bar.setRightValue (c.value, false);
        EXPECT_EQ (bar.getLeftValue(), c.low) << c.value;
        EXPECT_EQ (bar.getRightValue(), c.high) << c.value;
        // Without a swap the lower value is the clamped new value when the left one is set, or the
        // untouched lowBefore when the right one is. In the first case 500 clamps to 300 but low
        // is 120, so a swap is expected; in the last, 90 stays 90 and none is.
        const bool swapped = c.low != (c.left ? juce::jlimit<juce::int64> (40, 300, c.value) : c.lowBefore);
        EXPECT_EQ (&bar.getLeftThumb() != leftThumbBefore, swapped) << c.value;
    }
}

TEST (IntervalBar, ThumbsSitAtTheEdgesForTheBounds)
{
    KVIntervalBar bar;
    bar.setSize (275, 20);
    bar.setMinValue (40);
    bar.setMaxValue (300);
    bar.setLeftValue (40, false);
    bar.setRightValue (300, false);
    bar.update();
    EXPECT_EQ (bar.getLeftThumb().getX(), 0);
    EXPECT_EQ (bar.getRightThumb().getRight(), 275);

    // Minimum and maximum now coincide, so a position in proportion to the range would divide by
    // zero. The thumbs must still sit at the two ends.
    bar.setMaxValue (40);
    bar.update();
    EXPECT_EQ (bar.getLeftThumb().getX(), 0);
    EXPECT_EQ (bar.getRightThumb().getRight(), 275);
}

TEST (IntervalBar, ListenersAddedTwiceHearTwiceAndRemovalTakesOne)
{
    KVIntervalBar bar;
    RecordingBarListener listener;
    bar.addListener (&listener);
    bar.addListener (&listener);
    // The listener is called before setLeftValue returns, so the count can be read at once: two
    // calls here, one more after a single removal, and none when the flag is false.
    bar.setLeftValue (20, true);
    EXPECT_EQ (listener.seen.size(), 2u);
    bar.removeListener (&listener);
    bar.setLeftValue (30, true);
    EXPECT_EQ (listener.seen.size(), 3u);
    bar.setLeftValue (40, false);
    EXPECT_EQ (listener.seen.size(), 3u);
}

TEST (IntervalPanel, StartsOffAtTheFullRangeAndTheSwitchResetsIt)
{
    KVIntervalPanel panel;
    panel.setSize (300, 34);
    EXPECT_FALSE (panel.getIsOnMode());
    EXPECT_FALSE (panel.getBar().isEnabled());
    EXPECT_EQ (panel.getBar().getLeftValue(), 40);
    EXPECT_EQ (panel.getBar().getRightValue(), 300);
    EXPECT_EQ (panel.getLeftLabel().getText(), "40");
    EXPECT_EQ (panel.getRightLabel().getText(), "300");

    // The bar is disabled at this point, yet a value set from code still reaches the label.
    panel.getBar().setLeftValue (100, true);
    EXPECT_EQ (panel.getLeftLabel().getText(), "100");

    // Switching on throws away the 100 set above and starts again from 40.
    panel.buttonClicked (&panel.getSearchButton());
    EXPECT_TRUE (panel.getIsOnMode());
    EXPECT_TRUE (panel.getBar().isEnabled());
    EXPECT_EQ (panel.getBar().getLeftValue(), 40);

    // Entering edit mode also switches the panel off and hides the label and the thumb; leaving it
    // brings the label back.
    panel.setEditMode (true);
    EXPECT_FALSE (panel.getIsOnMode());
    EXPECT_FALSE (panel.getRightLabel().isVisible());
    EXPECT_FALSE (panel.getBar().getRightThumb().isVisible());
    panel.setEditMode (false);
    EXPECT_TRUE (panel.getRightLabel().isVisible());
}

TEST (LibraryTreeView, LeavesThreeKeysToThePanelAndIgnoresDropsWithAHiddenRoot)
{
    MediaLibraryTreeView view ("sounds_tree_view");
    // The root is a local that is destroyed before the view, and the view does not own it, so it
    // has to be detached at the end of the test. The row added below belongs to the root.
    SoundsTreeViewItem root (true, "rootItem", false, false);
    root.addSubItem (new SoundsTreeViewItem (false, "a.wav", false, false));
    view.setRootItemVisible (false);
    view.setRootItem (&root);
    view.getRootItem()->getSubItem (0)->setSelected (true, true);

    // An unhandled key travels on to the parent component, which is how the panel gets these
    // three.
    for (auto key : { juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::returnKey })
        EXPECT_FALSE (view.keyPressed (juce::KeyPress (key))) << key;
    EXPECT_TRUE (view.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (view.getRootItem(), &root);

    // The view accepts the drag, but the drop adds no row while the root is hidden.
    EXPECT_TRUE (view.isInterestedInFileDrag ({ "/tmp/x.wav" }));
    view.filesDropped ({ "/tmp/x.wav" }, 5, 5);
    EXPECT_EQ (root.getNumSubItems(), 1);
    view.setRootItem (nullptr);
}

TEST (PlayerBar, TheLaunchWindowsBarIsOneCompactRowAndThePopupsBarIsTall)
{
    // The bars are drawn as in the application: with the client's look as the default look.
    struct ClientLook
    {
        // Declared ahead of the bars so that it outlives them, as locals are destroyed in reverse
        // order.
        ClientLook()
        {
            juce::LookAndFeel::setDefaultLookAndFeel (&look);
            look.setColour (juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
        }
        // Runs before the look member is destroyed, so the default does not point at a dead
        // object.
        ~ClientLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
        KVAppLookAndFeel look;
    } clientLook;

    // The tabbed panel's bar is 45 pixels high, the status-bar popup's 80.
    KVSoundLibraryPlayerBar launchWindowBar (false), popupBar (true);
    launchWindowBar.setSize (600, 45);
    popupBar.setSize (300, 80);

    // One row: the buttons, the name above the seek bar and the times as one text, in the bar.
    auto& row = launchWindowBar.getTrackBar();
    EXPECT_EQ (row.getSeekBar().getBounds(), juce::Rectangle<int> (100, 22, 410, 25));
    EXPECT_EQ (row.getCurrentTime().getBounds(), juce::Rectangle<int> (515, 22, 50, 25));
    EXPECT_EQ (row.getPlayButton().getBounds(), juce::Rectangle<int> (40, 12, 20, 20));
    EXPECT_EQ (row.getTotalTime().getParentComponent(), nullptr);
    // The total time has no parent in this layout, so the one label carries both numbers.
    row.setProgress (7.0, 42.0, 1.0);
    EXPECT_EQ (row.getCurrentTime().getText(), "7/42");

    // Tall: the name, the buttons below it and the seek bar between both times.
    auto& tall = popupBar.getTrackBar();
    // 30 pixels remain on each side of 300, and 55 + 25 ends exactly at the popup's height of 80.
    EXPECT_EQ (tall.getSeekBar().getBounds(), juce::Rectangle<int> (30, 55, 240, 25));
    EXPECT_EQ (tall.getTotalTime().getParentComponent(), &tall);
    EXPECT_LE (tall.getSeekBar().getBottom(), popupBar.getHeight());

    // The parent only borrows the two bars; they are locals and are taken out again after the
    // screenshot.
    juce::Component both;
    both.setSize (600, 45 + 80);
    both.addAndMakeVisible (launchWindowBar);
    both.addAndMakeVisible (popupBar);
    popupBar.setTopLeftPosition (0, 45);
    // Neither the bars nor their parent set a look of their own, so the lookup ends at the default
    // one.
    EXPECT_EQ (&launchWindowBar.getLookAndFeel(), &clientLook.look);
    EXPECT_TRUE (kvtest::writeScreenshot (both, "PlayerBars").existsAsFile());
    both.removeAllChildren();
}

TEST (PlayerBar, TheCompactBarHasNoVolumeButtonAndTheVolumeFollowsTheVolumeBar)
{
    KVSoundLibraryPlayerBar compact (true), full (false);
    compact.setSize (300, 80);
    full.setSize (600, 45);
    EXPECT_FALSE (compact.getVolumeButton().isVisible());
    EXPECT_TRUE (full.getVolumeButton().isVisible());
    // 567 + 33 = 600 puts the button flush with the right edge.
    EXPECT_EQ (full.getVolumeButton().getBounds(), juce::Rectangle<int> (567, 15, 33, 33));
    EXPECT_EQ (full.getVolume(), 15.0);

    juce::Slider slider;
    slider.setRange (0.0, 100.0);
    slider.setValue (40.0, juce::dontSendNotification);
    // The handler is called directly, and the volume is read from the slider passed in, here one
    // that is not part of the bar.
    full.sliderValueChanged (&slider);
    EXPECT_EQ (full.getVolume(), 40.0);
}

} // namespace LibraryWidgetsTestFile
