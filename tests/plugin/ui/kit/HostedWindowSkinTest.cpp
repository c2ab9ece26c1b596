// The skin of hosted plug-in windows, painted into images and measured.

#include "plugin/ui/kit/PluginUIWindowLookAndFeel.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace HostedWindowSkinTestFile
{

namespace
{
    // An image needs at least one pixel each way, so a button without a size still gets a valid
    // one. The red passed as the background colour is there to be ignored: the toggle test below
    // would see it if the skin used it.
    juce::Image paintBackground (PluginUIWindowLookAndFeel& skin, juce::Button& button)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, button.getWidth()), juce::jmax (1, button.getHeight()), true);
        juce::Graphics g (image);
        skin.drawButtonBackground (g, button, juce::Colours::red, false, false);
        return image;
    }

    // Tests alpha and not colour, so black paint counts as painted. It relies on the image having
    // been cleared to transparent first.
    bool isEmpty (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return false;
        return true;
    }
}

TEST (HostedWindowSkin, ColoursOverrideTheApplicationSkin)
{
    PluginUIWindowLookAndFeel skin;
    EXPECT_EQ (skin.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff414141));
    EXPECT_EQ (skin.findColour (juce::TextEditor::backgroundColourId), juce::Colour (0xff414141));
    EXPECT_EQ (skin.findColour (juce::TextEditor::highlightColourId), juce::Colour (0xff565656));
    EXPECT_EQ (skin.findColour (juce::PopupMenu::backgroundColourId), juce::Colours::darkgrey);
    EXPECT_EQ (skin.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff414141));
    // The application skin's alert colours stay.
    EXPECT_EQ (skin.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff343434));
    // Sizes as well as colours come through from the application skin: this is the same width of 8
    // that it reports itself.
    EXPECT_EQ (skin.getDefaultScrollbarWidth(), 8);
}

TEST (HostedWindowSkin, TitleIsCentredInOrangeOnSlate)
{
    PluginUIWindowLookAndFeel skin;
    // The last argument keeps the window off the desktop. It only supplies the title to draw.
    juce::DocumentWindow window ("Gain", juce::Colours::black, 0, false);
    juce::Image image (juce::Image::ARGB, 400, 20, true);
    {
        // The inner block ends the graphics context before pixels are read from the image.
        juce::Graphics g (image);
        skin.drawDocumentWindowTitleBar (window, g, 400, 20, 70, 260, nullptr, false);
    }

    // The two points lie near opposite corners, outside the title's space of 70 to 330, so the
    // fill must cover the whole bar and not only the part behind the text.
    EXPECT_EQ (image.getPixelAt (2, 2), PluginUIWindowLookAndFeel::TITLE_BAR_COLOUR);
    EXPECT_EQ (image.getPixelAt (397, 17), PluginUIWindowLookAndFeel::TITLE_BAR_COLOUR);

    // The orange text lies around the bar's middle.
    int left = 400, right = -1;
    // Much red with little blue picks out the text and passes over the slate. The bounds start
    // crossed over, left at 400 and right at -1, so with no orange pixel at all they stay crossed
    // and the assertion after the loop stops the test.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 400; ++x)
            if (const auto p = image.getPixelAt (x, y); p.getRed() > 200 && p.getBlue() < 120)
                left = juce::jmin (left, x), right = juce::jmax (right, x);

    ASSERT_GT (right, left);
    // The tolerance of 3 takes up the blank margins of the first and last letters and the
    // whole-number division.
    EXPECT_NEAR ((left + right) / 2, 200, 3);
}

TEST (HostedWindowSkin, ButtonBackgrounds)
{
    PluginUIWindowLookAndFeel skin;

    // The edges are JUCE's connected-edge flags, and the last field says whether the top left
    // corner should be square because of them.
    struct Case { const char* name; int w, h; int edges; bool painted; bool squareTopLeft; };
    const Case cases[] = {
        { "Share button", 40, 20, 0, false, false },            // draws its own face
        { "Favourite button", 40, 20, 0, false, false },
        { "tiny", 1, 1, 0, false, false },                       // too small for a shape
        { "plain", 40, 20, 0, true, false },
        { "joined", 40, 20, juce::Button::ConnectedOnLeft, true, true },
    };

    for (const auto& c : cases)
    {
        // The name decides the first two cases: they have the size and edges of the plain button,
        // yet the skin paints nothing for them.
        juce::TextButton button (c.name);
        button.setSize (c.w, c.h);
        button.setConnectedEdges (c.edges);
        const auto image = paintBackground (skin, button);

        EXPECT_EQ (! isEmpty (image), c.painted) << c.name;
        if (! c.painted)
            continue;

        // A rounded corner leaves its outermost pixel (nearly) clear; a square one covers it.
        const auto topLeft = image.getPixelAt (0, 0).getAlpha();
        // Joining on the left squares only the left corners, so the top right stays round in both
        // painted cases and serves as the measure. The square corner must exceed it by 40 of 255
        // alpha steps, while two round ones may differ by at most 10.
        const auto topRight = image.getPixelAt (c.w - 1, 0).getAlpha();
        if (c.squareTopLeft)
            EXPECT_GT (topLeft, topRight + 40) << c.name;
        else
            EXPECT_NEAR (topLeft, topRight, 10) << c.name;
    }

    // The toggle state picks the "on" colours; the colour argument changes nothing.
    juce::TextButton on ("on");
    on.setSize (40, 20);
    on.setColour (juce::TextButton::buttonOnColourId, juce::Colours::blue);
    on.setToggleState (true, juce::dontSendNotification);
    // Reads the centre of the face. Blue is the button's own "on" colour, and red would mean the
    // argument had been used.
    EXPECT_EQ (paintBackground (skin, on).getPixelAt (20, 10), juce::Colours::blue);
}

TEST (HostedWindowSkin, ComboBoxTextPlaceArrowsAndDisabledFace)
{
    PluginUIWindowLookAndFeel skin;
    juce::ComboBox box;
    box.setLookAndFeel (&skin);
    box.setBounds (0, 0, 100, 20);
    juce::Label label;
    skin.positionComboBoxText (box, label);
    // The text starts at 4 and ends at 4 + 85 = 89, which is where the 11 pixel button area passed
    // to the drawing call below begins.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (4, 1, 85, 18));   // ends at width - 11

    // A white face without an outline lets the alpha at its middle be read as the opacity the skin
    // applies.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::white);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::red);

    // Changes the shared box, so the box keeps the enabled state of the last call. Each call
    // paints on a fresh clear image, and nothing is mixed into the face's alpha.
    const auto paintFace = [&] (bool enabled)
    {
        box.setEnabled (enabled);
        juce::Image image (juce::Image::ARGB, 100, 20, true);
        juce::Graphics g (image);
        skin.drawComboBox (g, 100, 20, false, 89, 0, 11, 20, box);
        return image;
    };

    const auto enabled = paintFace (true), disabled = paintFace (false);
    // A tolerance of 0.01 is about two and a half of the 255 alpha steps, enough for rounding: 0.5
    // is stored as 127 or 128.
    EXPECT_NEAR (enabled.getPixelAt (50, 10).getFloatAlpha(), 0.9f, 0.01f);
    EXPECT_NEAR (disabled.getPixelAt (50, 10).getFloatAlpha(), 0.5f, 0.01f);

    // Arrows 2.75 pixels high point outwards at both ends, on the box's middle row.
    for (const int x : { 4, 95 })
        EXPECT_GT (enabled.getPixelAt (x, 10).getRed(), 200) << x;
    // Detaches the box before the skin is destroyed, since JUCE asserts when a look-and-feel goes
    // while something still uses it.
    box.setLookAndFeel (nullptr);
}

TEST (HostedWindowSkin, WindowBackgroundLeavesTheTopStripAndBorderIsBlack)
{
    PluginUIWindowLookAndFeel skin;
    juce::ResizableWindow window ("w", juce::Colours::green, false);
    // The strip is measured from the window's own content border, so the test still finds the edge
    // if that border changes. The image must be taller than this value.
    const int top = window.getContentComponentBorder().getTop() + PluginUIWindowLookAndFeel::unpaintedTop;

    juce::Image image (juce::Image::ARGB, 100, 120, true);
    {
        juce::Graphics g (image);
        skin.fillResizableWindowBackground (g, 100, 120, {}, window);
    }
    // The two rows on either side of the edge pin it to the exact pixel: the last clear row and
    // the first painted one.
    EXPECT_EQ (image.getPixelAt (50, top - 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50, top), juce::Colours::green);

    juce::Image frame (juce::Image::ARGB, 50, 50, true);
    {
        juce::Graphics g (frame);
        skin.drawResizableWindowBorder (g, 50, 50, {}, window);
    }
    // The border size passed in is empty and the edge is still black, so the frame does not take
    // its thickness from that argument. The clear centre shows that only the edge is drawn.
    EXPECT_EQ (frame.getPixelAt (0, 0), juce::Colours::black);
    EXPECT_EQ (frame.getPixelAt (49, 25), juce::Colours::black);
    EXPECT_EQ (frame.getPixelAt (25, 25).getAlpha(), 0);
}

} // namespace HostedWindowSkinTestFile
