#pragma once

// Checks of painted widgets at a few points: colours within a small tolerance (gradients and
// edge smoothing), and snapshots of a component painted by a given look.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kvtest
{
    inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 6)
    {
        const int dr = std::abs ((int) actual.getRed() - (int) expected.getRed());
        const int dg = std::abs ((int) actual.getGreen() - (int) expected.getGreen());
        const int db = std::abs ((int) actual.getBlue() - (int) expected.getBlue());
        if (dr <= tolerance && dg <= tolerance && db <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << actual.toDisplayString (true) << " is not near " << expected.toDisplayString (true);
    }

    /** What the component shows (opaque white behind it), painted by `look` when given. */
    inline juce::Image paintOf (juce::Component& component, juce::LookAndFeel* look = nullptr)
    {
        if (look != nullptr)
            component.setLookAndFeel (look);
        juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colours::white);
            component.paintEntireComponent (g, true);
        }
        if (look != nullptr)
            component.setLookAndFeel (nullptr);
        return image;
    }
}
