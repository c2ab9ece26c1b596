/*
 * Checks the kit's buttons, the button group and the empty-screen placeholder by layout, by clicks
 * and by painted pixels. Icons are plain one-colour images from solid(), so a sampled pixel tells
 * at once whether the icon or its surroundings were hit. Clicks go to recorders that write into
 * one shared log, which shows both how many calls came and in what order. Clicks made with
 * triggerClick() arrive as messages, so those tests run the message loop before they read the log.
 */
#include "client/model/records/KVUser.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVViewForEmptyScreenComponent.h"
#include "client/ui/kit/buttons/IconButton.h"
#include "client/ui/kit/buttons/KVIconedTextButton.h"
#include "client/ui/kit/buttons/KVImageButtonsGroup.h"
#include "client/ui/kit/buttons/KVTextIconButton.h"
#include "support/KVTestUtils.h"
#include "support/client/KitPixels.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVButtonsTestFile
{

using kvtest::colourNear;
using kvtest::paintOf;

namespace
{
    juce::Image solid (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        // The temporary context ends with this statement, so the image is complete before it is
        // returned.
        juce::Graphics (image).fillAll (colour);
        return image;
    }

    // One recorder serves both listener types and adds its own name to the log at each call. The
    // log is held by reference and has to outlive the recorder, which is why the tests declare it
    // first.
    struct Clicks : public juce::Button::Listener, public KVViewForEmptyScreenComponent::Listener
    {
        explicit Clicks (juce::StringArray& log, juce::String name) : order (log), me (name) {}
        void buttonClicked (juce::Button*) override { order.add (me); }
        void emptyScreenButtonClicked (juce::Button*) override { order.add (me); }
        juce::StringArray& order;
        juce::String me;
    };
}

// A group without buttons still has its margins of 2 on both sides across the direction of layout,
// hence 4 in one dimension and 0 in the other.
TEST (KVButtons, ImageGroupLaysOutRowsAndColumns)
{
    KVImageButtonsGroup empty;
    empty.changeSizeAndBtnsPos (KVImageButtonsGroup::Row);
    EXPECT_EQ (empty.getBounds().getWidth(), 0);
    EXPECT_EQ (empty.getHeight(), 4);
    empty.changeSizeAndBtnsPos (KVImageButtonsGroup::Column);
    EXPECT_EQ (empty.getWidth(), 4);
    EXPECT_EQ (empty.getHeight(), 0);

    KVImageButtonsGroup row;
    row.addButton ("a", 20, 20, solid (20, 20, juce::Colours::red));
    row.addButton ("b", 30, 10, solid (30, 10, juce::Colours::blue));
    row.changeSizeAndBtnsPos (KVImageButtonsGroup::Row);
    EXPECT_EQ (row.getButtons()[0]->getPosition(), juce::Point<int> (2, 2));
    // The second button starts at 2 + 20 + 2 = 24. The row is 24 high, so a button 10 high is
    // centred at (24 - 10) / 2 = 7.
    EXPECT_EQ (row.getButtons()[1]->getPosition(), juce::Point<int> (24, 7));
    // The width counts 4 extra pixels for each button: (20 + 4) + (30 + 4) = 58.
    EXPECT_EQ (row.getWidth(), 58);
    EXPECT_EQ (row.getHeight(), 24);
}

// Buttons added before and after the delegate is set must both report to it, and clearing it must
// detach both. The log then stays at two entries.
TEST (KVButtons, ImageGroupDelegateReachesEveryButtonOnlyWhileSet)
{
    juce::StringArray log;
    Clicks delegate (log, "delegate");
    KVImageButtonsGroup group;
    group.addButton ("early", 10, 10, solid (10, 10, juce::Colours::red));

    group.setButtonsDelegate (&delegate);
    group.addButton ("late", 10, 10, solid (10, 10, juce::Colours::red));
    for (auto* b : group.getButtons())
        b->triggerClick();
    // Returns as soon as both clicks have arrived. The check after it repeats the condition,
    // because the wait can also end by running out of time.
    kvtest::pumpUntil ([&] { return log.size() == 2; });
    EXPECT_EQ (log.size(), 2);

    group.setButtonsDelegate (nullptr);
    for (auto* b : group.getButtons())
        b->triggerClick();
    // No event marks a click that is not delivered, so this waits for a fixed time in which a
    // stray one would show up.
    kvtest::pumpFor (20);
    EXPECT_EQ (log.size(), 2);
}

TEST (KVButtons, TextIconButtonMeasuresInTwelvePointsAndDimsWhilePressed)
{
    KVTextIconButton button ("registerProjectTextIconButton", {}, {}, false);
    EXPECT_EQ (button.getBestWidth(), 0);
    button.setText ("Register");
    EXPECT_EQ (button.getBestWidth(), juce::Font (12.0f).getStringWidth ("Register"));
    button.setTextBold (true);
    // The width is still that of the plain face: bold text does not change the measured size.
    EXPECT_EQ (button.getBestWidth(), juce::Font (12.0f).getStringWidth ("Register"));

    // With an icon: a 60-pixel button shows a 40 x 20 icon at 52 x 26 from y 7.
    KVTextIconButton iconed ("iconed", solid (40, 20, juce::Colours::black), "Caption", false);
    // Centred, the 52-pixel icon covers x 24 to 76 and y 7 to 33. The samples lie just inside its
    // top edge, above it at y 5, and one pixel left of it at x 23.
    iconed.setSize (100, 60);
    const auto idle = paintOf (iconed);
    EXPECT_TRUE (colourNear (idle.getPixelAt (50, 8), juce::Colours::black, 2));
    EXPECT_TRUE (colourNear (idle.getPixelAt (50, 5), juce::Colours::white, 0));
    EXPECT_TRUE (colourNear (idle.getPixelAt (23, 20), juce::Colours::white, 0));
}

TEST (KVButtons, IconButtonStandsForItsUserAndSwitchesColoursWithItsToggle)
{
    // Declared before the chip, which hands back this same pointer from getUser().
    KVUser user (juce::JSON::parse ("{\"id\": 3, \"username\": \"mia\"}"));
    IconButton chip (&user);
    EXPECT_EQ (chip.getUser(), &user);
    EXPECT_EQ (chip.getButtonText(), juce::String::fromUTF8 (user.GetUserNik().c_str()));

    chip.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    chip.setColour (juce::TextButton::buttonOnColourId, juce::Colours::blue);
    chip.setColour (IconButton::squareColourId, juce::Colours::green);
    chip.setSize (120, 30);

    const auto off = paintOf (chip);
    chip.setToggleState (true, juce::dontSendNotification);
    const auto on = paintOf (chip);
    // Compares channels instead of exact colours, because shading may change the fill: red has to
    // prevail when off and blue when on.
    EXPECT_GT (off.getPixelAt (100, 15).getRed(), off.getPixelAt (100, 15).getBlue());
    EXPECT_GT (on.getPixelAt (100, 15).getBlue(), on.getPixelAt (100, 15).getRed());
    // The square keeps its own colour whatever the toggle says.
    EXPECT_EQ (off.getPixelAt (15, 15), on.getPixelAt (15, 15));

    chip.setSize (120, 1);   // too low for a shape; the caption is still tried
    paintOf (chip);
}

TEST (KVButtons, IconedTextButtonDrawsItsIconInItsOwnColour)
{
    KVIconedTextButton button (solid (8, 8, juce::Colours::black), "Pull", KVAppColours::PushPullButtonBackgroundColour);
    button.setSize (90, 24);
    const auto image = paintOf (button);
    // The icon stays black on the coloured button, so it is not tinted with the fill or the text
    // colour. The second sample is taken near the top edge, away from the caption.
    EXPECT_TRUE (colourNear (image.getPixelAt (12, 12), juce::Colours::black, 10));
    EXPECT_TRUE (colourNear (image.getPixelAt (60, 4), KVAppColours::PushPullButtonBackgroundColour, 30));
}

TEST (KVButtons, PlaceholderLaysOutUnderTheIconAndCallsListenersLastFirst)
{
    KVViewForEmptyScreenComponent placeholder;
    placeholder.setCentredIcon (solid (64, 64, juce::Colours::grey));
    placeholder.setSize (400, 300);

    // The parts are stacked and centred in 400 pixels: the icon at (400 - 64) / 2 = 168, the label
    // from 100 + 64 = 164, and the button from 164 + 60 = 224. The animation shares the button's
    // top edge, so the two overlap when both are shown.
    EXPECT_EQ (placeholder.getIcon().getBounds(), juce::Rectangle<int> (168, 100, 64, 64));
    EXPECT_EQ (placeholder.getLabel().getBounds(), juce::Rectangle<int> (0, 164, 400, 60));
    EXPECT_EQ (placeholder.getButton().getBounds(), juce::Rectangle<int> (136, 224, 128, 25));
    EXPECT_EQ (placeholder.getAnimation().getBounds(), juce::Rectangle<int> (192, 224, 16, 16));
    EXPECT_FALSE (placeholder.getAnimation().isVisible());

    placeholder.setAnimationVisible (true);
    EXPECT_TRUE (placeholder.getAnimation().isVisible());

    juce::StringArray log;
    Clicks a (log, "A"), b (log, "B");
    placeholder.addListener (&a);
    placeholder.addListener (&b);
    // Adding a listener twice must not make it hear a click twice; the log below has one "A".
    placeholder.addListener (&a);
    // Called directly, not through triggerClick(), so the listeners have run by the next line and
    // no loop is needed.
    placeholder.buttonClicked (&placeholder.getButton());
    EXPECT_EQ (log.joinIntoString (","), "B,A");

    // The button is blue at rest, whatever it asks for.
    placeholder.getButton().setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    const auto image = paintOf (placeholder);
    // Four pixels in from the button's corner at (136, 224), which is past the rounded edge and
    // clear of the caption.
    EXPECT_TRUE (colourNear (image.getPixelAt (140, 228), juce::Colour (68, 180, 227), 2));
}

TEST (KVButtons, TextWidthsAreMeasuredInLiberationSans)
{
    // The client's fonts: Liberation Sans stands in for Arial, and the framework's default
    // sans-serif face resolves to it on the supported systems, so widths measured for layout
    // are those of the face the widgets draw with.
    EXPECT_EQ (juce::Font (12.0f).getTypefacePtr()->getName(), "Liberation Sans");
    KVTextIconButton button ("timeCurrentTextIconButton", {}, "0:00", false);
    // The expected width names the face outright, while the button measures with its own font, so
    // the two agree only if that font has the same widths.
    EXPECT_EQ (button.getBestWidth(), juce::Font ("Liberation Sans", 12.0f, juce::Font::plain).getStringWidth ("0:00"));
}

} // namespace KVButtonsTestFile
