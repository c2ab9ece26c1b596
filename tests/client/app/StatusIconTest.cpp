// The client's mark in the status area reads on the dark panels of some desktops and the light
// panels of others: hosts draw the picture as it is, and the tray embeds the icon's window as
// it is painted. A person sees a mark where enough of it stands apart from the panel, and reads
// the letter where it stands apart from the mark's own ground.

#include "client/app/KVStatusIcon.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace StatusIconTestFile
{

namespace
{
    /** The relative luminance of a colour, as the contrast of text is measured. */
    double luminance (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 v)
        {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    }

    double contrast (juce::Colour a, juce::Colour b)
    {
        const auto la = luminance (a), lb = luminance (b);
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }

    /** The picture laid on the panel's colour, as the host draws it. */
    juce::Image onPanel (const juce::Image& picture, juce::Colour panel)
    {
        juce::Image seen (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);
        juce::Graphics g (seen);
        g.fillAll (panel);
        g.drawImageAt (picture, 0, 0);
        return seen;
    }

    /** The share of the picture's pixels that stand apart from the panel (3:1, as large marks
        on a ground are asked to). */
    double shareApartFrom (const juce::Image& seen, juce::Colour panel)
    {
        int apart = 0;
        for (int y = 0; y < seen.getHeight(); ++y)
            for (int x = 0; x < seen.getWidth(); ++x)
                apart += contrast (seen.getPixelAt (x, y), panel) >= 3.0 ? 1 : 0;
        return apart / (double) (seen.getWidth() * seen.getHeight());
    }

    /** The contrast between the darkest and the lightest colour of the picture's middle (where the letter sits
        on its ground). */
    double letterContrast (const juce::Image& seen)
    {
        const auto middle = seen.getBounds().reduced (seen.getWidth() / 4);
        double darkest = 1.0, lightest = 0.0;
        for (int y = middle.getY(); y < middle.getBottom(); ++y)
            for (int x = middle.getX(); x < middle.getRight(); ++x)
            {
                darkest = juce::jmin (darkest, luminance (seen.getPixelAt (x, y)));
                lightest = juce::jmax (lightest, luminance (seen.getPixelAt (x, y)));
            }
        return (lightest + 0.05) / (darkest + 0.05);
    }

    struct Panel { const char* name; juce::Colour colour; };
    const Panel panels[] = {
        { "dark (xfce4-panel's default)", juce::Colour (0xff2b2e33) },
        { "black", juce::Colours::black },
        { "light", juce::Colour (0xfff0f0f0) },
        { "white", juce::Colours::white },
    };

    /** The tray icon as its window shows it, at the tray's size (the tray tests compare the
        window's pixels with it). */
    juce::Image trayIcon()
    {
        juce::Image picture (juce::Image::ARGB, 22, 22, true);
        juce::Graphics g (picture);
        KVStatusIcon::paintOpaque (g, picture.getBounds());
        return picture;
    }
}

TEST (StatusIcon, EveryPictureOfTheMarkReadsOnDarkAndLightPanels)
{
    struct Picture { const char* name; juce::Image image; };
    const Picture pictures[] = {
        { "the hosts' picture at 32", KVStatusIcon::picture (32) },
        { "the hosts' picture at 22", KVStatusIcon::picture (22) },
        { "the hosts' picture at 16", KVStatusIcon::picture (16) },
        { "the tray icon", trayIcon() },
    };

    for (const auto& picture : pictures)
    {
        ASSERT_TRUE (picture.image.isValid()) << picture.name;
        for (const auto& panel : panels)
        {
            SCOPED_TRACE (std::string (picture.name) + " on a " + panel.name + " panel");
            const auto seen = onPanel (picture.image, panel.colour);
            EXPECT_GE (shareApartFrom (seen, panel.colour), 0.15) << "the mark stands apart from the panel";
            EXPECT_GE (letterContrast (seen), 4.5) << "the letter reads on its ground";
        }
    }
}

TEST (StatusIcon, ALetterWithoutAGroundOfItsOwnIsWhatTheMeasureRefuses)
{
    // The measure itself: the former icon, a black letter on a clear ground, is lost on a dark
    // panel.
    juce::Image letterAlone (juce::Image::ARGB, 32, 32, true);
    {
        juce::Graphics g (letterAlone);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (30.0f, juce::Font::bold));
        g.drawText ("K", letterAlone.getBounds(), juce::Justification::centred);
    }
    EXPECT_GE (shareApartFrom (onPanel (letterAlone, panels[2].colour), panels[2].colour), 0.15);
    EXPECT_LT (shareApartFrom (onPanel (letterAlone, panels[0].colour), panels[0].colour), 0.05);
}

} // namespace StatusIconTestFile
