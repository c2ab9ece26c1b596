// The small widgets of the preset browser: the star rating, the multi-check combo box, the
// search field with a left button, the seek bar and the activity indicator.

#include "plugin/presets/KVRatingComponent.h"
#include "plugin/presets/ui/player/KVButtonedProgressBar.h"
#include "plugin/presets/ui/widgets/IconedTextEditor.h"
#include "plugin/presets/ui/widgets/KVMulticheckedComboBox.h"
#include "plugin/presets/ui/widgets/LoadingAnimating.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SharedWidgetsTestFile
{

namespace
{
    // Callers pass opaque colours, so in a snapshot a pixel with alpha above zero belongs to a
    // star and a pixel with zero alpha to the background.
    juce::Image square (int side, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, side, side, true);
        image.clear (image.getBounds(), colour);
        return image;
    }

    /** Counts applyRating calls instead of telling listeners. */
    struct CountingRating : public KVRatingComponent
    {
        // The object passes itself as the owner while its base is still being built, so only the
        // pointer can be used at that point. The notification test later compares it with what
        // applyRating receives.
        CountingRating (int side = 20) : KVRatingComponent (this, square (side, juce::Colours::red), square (side, juce::Colours::blue), 0) {}
        // The base version is not called, so a test that uses this type sees each application in
        // the array and no listener hears of it.
        bool applyRating (int r, void* o) override
        {
            applied.add (r);
            ownerSeen = o;
            return true;
        }
        juce::Array<int> applied;
        void* ownerSeen = nullptr;
    };

    // Builds a left-button event that tests hand straight to a mouse handler, without the message
    // loop. Without a target the event belongs to c. With one, the target is both event component
    // and original component, which is how the seek bar test presses the thumb through the bar's
    // own handlers. The position and the down position are relative to that component.
    juce::MouseEvent eventAt (juce::Component& c, juce::Point<float> at, juce::Component* target = nullptr,
                              juce::Point<float> down = {}, bool dragged = false)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0, 0, 0, 0,
                                 target != nullptr ? target : &c, target != nullptr ? target : &c, juce::Time::getCurrentTime(),
                                 down, juce::Time::getCurrentTime(), 1, dragged);
    }

    /** The colour of the first pixel column that holds a star, scanning from the left. */
    int firstStarX (KVRatingComponent& rating)
    {
        // The scale of 1.0 makes one image pixel equal one component pixel, so the returned column
        // can be compared with layout positions directly. Columns form the outer loop, so the
        // first hit is the leftmost one at whatever height it lies.
        const auto image = rating.createComponentSnapshot (rating.getLocalBounds(), true, 1.0f);
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    return x;
        // Nothing was drawn. Minus one cannot be mistaken for a star that starts at column 0.
        return -1;
    }
}

TEST (RatingWidget, StarsAreAtMostTenPixelsAndTheSmallerImageWins)
{
    struct Case { int active, inactive, expected; };
    // The expected side is the least of the two image sides and ten: 20 and 30 give 10, while 8
    // and 30 give 8 in either order.
    for (const auto& c : { Case { 20, 30, 10 }, Case { 8, 30, 8 }, Case { 30, 8, 8 }, Case { 10, 10, 10 } })
    {
        KVRatingComponent rating (nullptr, square (c.active, juce::Colours::red), square (c.inactive, juce::Colours::blue), 5);
        // Five stars of ten pixels with four gaps of one take 54 pixels, so even the largest case
        // fits. The height equals the star, so half of it is a row inside the star.
        rating.setSize (54, c.expected);
        const auto image = rating.createComponentSnapshot (rating.getLocalBounds(), true, 1.0f);
        // Star 0 covers exactly the expected width, then a one-pixel gap before star 1 at 11.
        EXPECT_GT (image.getPixelAt (c.expected - 1, c.expected / 2).getAlpha(), 0) << c.active << "/" << c.inactive;
        if (c.expected < 11)
            EXPECT_EQ (image.getPixelAt (c.expected, c.expected / 2).getAlpha(), 0) << c.active << "/" << c.inactive;
    }
}

TEST (RatingWidget, ClicksGiveTheRatingOfTheOffset)
{
    // The x is relative to the component and not to the first star, so the right-justified cases
    // add the 46 pixels of empty space themselves.
    struct Case { int width; int justification; int x; int expected; };
    // Offsets 43 and 44 pin the border between four and five stars, and offset 0 pins the way to
    // get no rating at all.
    const Case cases[] = {
        { 54, juce::Justification::left, 25, 3 },      // the third star
        { 54, juce::Justification::left, 0, 0 },
        { 54, juce::Justification::left, 11, 1 },
        { 54, juce::Justification::left, 43, 4 },
        { 54, juce::Justification::left, 44, 5 },
        { 100, juce::Justification::right, 40, 0 },    // left of the first star at 46
        { 100, juce::Justification::right, 46 + 25, 3 },
        { 100, juce::Justification::centred, 25, 3 }, // other justifications are ignored: left stays
    };

    for (const auto& c : cases)
    {
        // Each case needs a fresh widget that starts at 0. A click that yields 0 is then no
        // change, which is why the count expected below is zero for it.
        CountingRating rating;
        rating.setSize (c.width, 12);
        rating.SetJustification (c.justification);
        rating.mouseDown (eventAt (rating, { (float) c.x, 5.0f }));
        // The press and the release arrive at the same spot, yet together they may apply the
        // rating just once.
        rating.mouseUp (eventAt (rating, { (float) c.x, 5.0f }));
        EXPECT_EQ (rating.getRating(), c.expected) << "width " << c.width << " x " << c.x;
        EXPECT_EQ (rating.applied.size(), c.expected != 0 ? 1 : 0) << "x " << c.x;
    }
}

TEST (RatingWidget, SetRatingAppliesOnlyChangesWithNotification)
{
    CountingRating rating;
    // A silent change moves the value without reaching applyRating, so the array is still empty
    // after two of them.
    rating.setRating (2, juce::dontSendNotification);
    rating.setRating (3, juce::dontSendNotification);
    EXPECT_TRUE (rating.applied.isEmpty());

    // Going back to 2 silently makes the next call a real change from 2 to 3. The second 3 equals
    // the current value and is dropped, and 4 is a change again, which leaves 3 and 4 in the
    // array.
    rating.setRating (2, juce::dontSendNotification);
    rating.setRating (3, juce::sendNotification);
    rating.setRating (3, juce::sendNotification);
    rating.setRating (4, juce::sendNotification);
    EXPECT_EQ (rating.applied, (juce::Array<int> { 3, 4 }));
    EXPECT_EQ (rating.ownerSeen, &rating);
}

TEST (RatingWidget, RightJustifiedStarsStartAt46In100Pixels)
{
    KVRatingComponent rating (nullptr, square (10, juce::Colours::red), square (10, juce::Colours::blue), 2);
    rating.setSize (100, 12);
    // Without a call to SetJustification the stars start at the left edge.
    EXPECT_EQ (firstStarX (rating), 0);
    rating.SetJustification (juce::Justification::right);
    // The row of five ten-pixel stars is 54 wide, and 100 - 54 = 46.
    EXPECT_EQ (firstStarX (rating), 46);
}

TEST (RatingWidget, BaseApplyTellsListenersOnce)
{
    struct Counter : public KVRatingComponent::Listener
    {
        void ratingComponentChanged (KVRatingComponent*) override { ++calls; }
        int calls = 0;
    } counter;

    // This must be the plain component and not CountingRating, whose override would keep the call
    // from the listeners.
    KVRatingComponent rating (nullptr, square (10, juce::Colours::red), square (10, juce::Colours::blue), 0);
    rating.addListener (&counter);
    rating.setRating (4, juce::sendNotification);
    // The count is read right after setRating with no message loop in between, so the listener has
    // to be called synchronously.
    EXPECT_EQ (counter.calls, 1);
    rating.removeListener (&counter);
}

//==============================================================================
namespace
{
    struct ComboListener : public KVMulticheckedComboBox::Listener
    {
        void comboBoxChanged (KVMulticheckedComboBox*) override { ++changes; }
        int changes = 0;
    };
}

TEST (MulticheckedComboBox, ItemsSeparatorsAndGroups)
{
    KVMulticheckedComboBox box;
    box.addSeparator();                 // no items yet: nothing pending
    // The arguments are the text, the id and the group. The sign of the group picks the ticking
    // rule: negative, positive, or none when it is left out.
    box.addItem ("A", 1, -1);
    box.addItem ("B", 2, -1);
    box.addItem ("", 9);                // ignored
    // A popup menu reports 0 when it is dismissed, so an item with that id could not be told from
    // no choice.
    box.addItem ("Zero", 0);            // ignored
    box.addSeparator();
    box.addItem ("C", 4, 3);
    box.addItem ("D", 8, 3);
    box.addItem ("E", 16);

    // Only A, B, C, D and E count. The separator takes no index, so index 2 is C with id 4, and
    // index 5 is past the end and gives null.
    EXPECT_EQ (box.getNumItems(), 5);
    ASSERT_NE (box.getItemForIndex (2), nullptr);
    EXPECT_EQ (box.getItemForIndex (2)->id, 4);
    EXPECT_EQ (box.getItemForIndex (5), nullptr);
    EXPECT_EQ (box.getItemsForGroup (3).size(), 2);

    ComboListener listener;
    box.addListener (&listener);
    box.setTextWhenNothingSelected ("List by...");
    EXPECT_EQ (box.getShownText(), "List by...");

    // Negative group: choosing ticks it and unticks the others; choosing again keeps it.
    KVMulticheckedComboBox::popupMenuFinishedCallback (1, &box);
    // The callback takes the id of the chosen item, as the menu would report it, so the test can
    // choose without opening a menu.
    KVMulticheckedComboBox::popupMenuFinishedCallback (2, &box);
    EXPECT_EQ (box.getSelectedIds(), (juce::Array<int> { 2 }));
    KVMulticheckedComboBox::popupMenuFinishedCallback (2, &box);
    EXPECT_EQ (box.getSelectedIds(), (juce::Array<int> { 2 }));

    // Positive group: exclusive, and choosing again unticks it.
    KVMulticheckedComboBox::popupMenuFinishedCallback (4, &box);
    KVMulticheckedComboBox::popupMenuFinishedCallback (8, &box);
    // The groups do not disturb each other: 8 replaced 4 within group 3, while 2 from the negative
    // group stayed ticked.
    EXPECT_EQ (box.getSelectedIds(), (juce::Array<int> { 2, 8 }));
    KVMulticheckedComboBox::popupMenuFinishedCallback (8, &box);
    EXPECT_EQ (box.getSelectedIds(), (juce::Array<int> { 2 }));

    // No group: flips alone. A dismissed menu changes nothing and tells nobody.
    KVMulticheckedComboBox::popupMenuFinishedCallback (16, &box);
    // Taken after the last real choice, so the two calls below must add nothing: result 0 stands
    // for a dismissed menu, and a null box is accepted and ignored.
    const int before = listener.changes;
    KVMulticheckedComboBox::popupMenuFinishedCallback (0, &box);
    KVMulticheckedComboBox::popupMenuFinishedCallback (16, nullptr);
    EXPECT_EQ (listener.changes, before);
    EXPECT_EQ (box.getSelectedIds(), (juce::Array<int> { 2, 16 }));
    // The ticked texts are joined in item order, and the placeholder gives way to them.
    EXPECT_EQ (box.getShownText(), "B, E");

    // A disabled item is not chosen, not even through selectIfEnabled.
    box.getItemForIndex (4)->enabled = false;
    // The 4 is an index and means E, not the item with id 4, which is C. E is already ticked, so
    // the callback below would untick it if the disabled state were not respected.
    EXPECT_FALSE (box.selectIfEnabled (4));
    KVMulticheckedComboBox::popupMenuFinishedCallback (16, &box);
    EXPECT_EQ (box.getSelectedIds(), (juce::Array<int> { 2, 16 }));
    box.removeListener (&listener);
}

TEST (MulticheckedComboBox, MenuShowsTicksAndTheSkinUsesFifteenPoints)
{
    KVMulticheckedComboBox box;
    box.addItem ("Type", 1);
    box.addItem ("Genre", 2);
    box.addSeparator();
    box.addItem ("Group tags", 8);
    // Index 2 is the third item, "Group tags", since the separator is not counted. Read as an id
    // it would have ticked "Genre".
    box.selectIfEnabled (2);

    juce::StringArray items;
    // The menu is kept in a variable because the iterator refers to it while it walks.
    const auto menu = box.buildMenu();
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? juce::String ("-") : it.getItem().text + (it.getItem().isTicked ? "*" : ""));
    EXPECT_EQ (items.joinIntoString (","), "Type,Genre,-,Group tags*");

    KVMulticheckedComboBoxLookAndFeel skin;
    juce::ComboBox dummy;
    EXPECT_FLOAT_EQ (skin.getComboBoxFont (dummy).getHeight(), 15.0f);
    EXPECT_FLOAT_EQ (skin.getPopupMenuFont().getHeight(), 15.0f);
}

//==============================================================================
TEST (IconedTextEditor, LeftButtonPutsTheTextAfterAFieldHeight)
{
    IconedTextEditor field ("search");
    field.setSize (200, 24);
    EXPECT_EQ (field.getLeftIndent(), 4);   // the framework's default without icon or button

    juce::ImageButton button ("left"), other ("other");
    button.setSize (20, 20);
    other.setSize (10, 10);
    field.setLeftImageButton (&button);
    // The text starts one field height in, here 24, and not at the button's own width of 20.
    EXPECT_EQ (field.getLeftIndent(), 24);
    EXPECT_EQ (field.getTopIndent(), 6);
    // The button keeps its size and is centred vertically: (24 - 20) / 2 = 2.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 2, 20, 20));

    // Replacing a button must hide the old one and take it out of the field, or both would lie at
    // the left edge.
    field.setLeftImageButton (&other);
    EXPECT_FALSE (button.isVisible());
    EXPECT_EQ (button.getParentComponent(), nullptr);
    EXPECT_EQ (other.getParentComponent(), &field);
    // The buttons belong to the test and are destroyed before the field, so the field has to let
    // go of the last one here.
    field.setLeftImageButton (nullptr);
}

TEST (IconedTextEditor, GradientIsCopiedAndDrawn)
{
    IconedTextEditor field;
    field.setSize (100, 20);
    // The gradient is a temporary that is gone after this line, so the getter and the painting
    // below depend on the field's own copy. Both stops are red, so the sampled pixel does not
    // depend on its place along the gradient.
    field.setGradient (juce::ColourGradient (juce::Colours::red, 0, 0, juce::Colours::red, 100, 0, false));
    ASSERT_TRUE (field.isGradientVisible());
    EXPECT_EQ (field.getGradient().getNumColours(), 2);
    const auto image = field.createComponentSnapshot (field.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (50, 10).getRed(), 255);
    // White would also have a red value of 255. The zero green tells the two apart.
    EXPECT_EQ (image.getPixelAt (50, 10).getGreen(), 0);
}

//==============================================================================
TEST (ButtonedProgressBar, PressesNearTheEndsDoNotMoveTheThumb)
{
    struct Counter : public KVButtonedProgressBar::Listener
    {
        void progressHasChanged (KVButtonedProgressBar*) override { ++calls; }
        int calls = 0;
    } counter;

    KVButtonedProgressBar bar (100.0, true);
    bar.addListener (&counter);
    // With h = 5 at each end, a width of 110 leaves 100 pixels of travel, so one pixel inside it
    // is one percent.
    bar.setSize (110, 12);
    // Half the thumb's width, rounded up. The thumb's centre can come no nearer to either end.
    const int h = bar.getThumb().getWidth() / 2 + bar.getThumb().getWidth() % 2;   // 5

    // Setting the progress from code moves the thumb but does not call the listeners.
    bar.setProgress (50.0);
    EXPECT_DOUBLE_EQ (bar.getProgressNormalized(), 0.5);
    EXPECT_EQ (counter.calls, 0);

    // The positions are 0, 4, 106 and 109, all outside the travel from 5 to 105, so both the value
    // and the call count stay as they were.
    for (int x : { 0, h - 1, 110 - h + 1, 109 })
    {
        bar.mouseDown (eventAt (bar, { (float) x, 6.0f }));
        EXPECT_DOUBLE_EQ (bar.getProgressNormalized(), 0.5) << x;
    }
    EXPECT_EQ (counter.calls, 0);

    // The press at x = 30 is 25 pixels into the travel of 100, which gives 0.25.
    bar.mouseDown (eventAt (bar, { (float) (h + 25), 6.0f }));
    EXPECT_DOUBLE_EQ (bar.getProgressNormalized(), 0.25);
    EXPECT_EQ (counter.calls, 1);

    // Dragging the thumb moves it by the distance over the bar's width, clamped.
    bar.mouseDown (eventAt (bar, { 2.0f, 2.0f }, &bar.getThumb()));
    // The divisor is the full width of 110 and not the travel: 55 / 110 = 0.5, added to the 0.25
    // held at the press.
    bar.mouseDrag (eventAt (bar, { 2.0f + 55.0f, 2.0f }, &bar.getThumb(), { 2.0f, 2.0f }, true));
    EXPECT_DOUBLE_EQ (bar.getProgressNormalized(), 0.75);
    bar.mouseDrag (eventAt (bar, { 500.0f, 2.0f }, &bar.getThumb(), { 2.0f, 2.0f }, true));
    EXPECT_DOUBLE_EQ (bar.getProgressNormalized(), 1.0);

    // Values outside the range clamp; a new maximum keeps the absolute value.
    bar.setProgress (-3.0);
    EXPECT_DOUBLE_EQ (bar.getProgressNormalized(), 0.0);
    bar.setProgress (30.0);
    // The normalized value has to change from 30 / 100 to 30 / 60 for the product with the new
    // maximum to remain 30.
    bar.setMaxValue (60.0);
    EXPECT_DOUBLE_EQ (bar.getProgressNormalized() * bar.getMaxValue(), 30.0);
    bar.removeListener (&counter);
}

TEST (ActivityIndicator, AnimatesOnlyWhileVisible)
{
    LoadingAnimating indicator;
    // A component starts out invisible, so the animation is not running yet.
    EXPECT_EQ (indicator.getFramesPerSecond(), 0);
    indicator.setVisible (true);
    EXPECT_EQ (indicator.getFramesPerSecond(), 25);
    // Called by hand for exactly one step. The message loop does not run in this test, so no timer
    // tick can add to the angle.
    indicator.update();
    EXPECT_EQ (indicator.getAngle(), 97);
    indicator.setVisible (false);
    EXPECT_EQ (indicator.getFramesPerSecond(), 0);
}

} // namespace SharedWidgetsTestFile
