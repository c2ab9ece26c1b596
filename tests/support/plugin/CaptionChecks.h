#pragma once

// Checks of a window's control captions as a reader meets them: every caption that is painted
// fits its area at the captions' font (no word cut, no line squeezed or dropped), lies inside
// the window, and its text neither runs into another caption's text nor hides under another
// captioned control.

#include "plugin/ui/kit/ControlCaptions.h"

#include <gtest/gtest.h>

namespace captiontest
{
    struct Shown
    {
        juce::Component* control;
        juce::String caption;
        juce::Rectangle<float> text;        // in the window's coordinates
        juce::Rectangle<int> controlBounds; // the same
    };

    /** The painted captions of every control on screen inside the window, measured with their
        font; a caption that does not fit is reported as a failure of the calling test. */
    inline std::vector<Shown> shownCaptions (juce::Component& window)
    {
        std::vector<Shown> shown;

        for (auto* captions : ControlCaptions::within (window))
        {
            if (! captions->isPainted())
                continue;

            auto& panel = captions->getPanel();

            for (auto* control : captions->getShownControls())
            {
                const auto caption = captions->getCaption (*control);
                const auto layout = captions->getLayout (*control);
                const auto area = captions->getCaptionArea (*control);
                juce::StringArray widths;
                for (const auto& line : layout.lines)
                    widths.add (line + " (" + juce::String (captions->getFont().getStringWidthFloat (line), 1) + " px)");

                EXPECT_TRUE (layout.fits) << "\"" << caption << "\" does not fit " << area.toString() << " at "
                                          << captions->getFont().getHeight() << " px: " << widths.joinIntoString (" / ");

                const auto offset = window.getLocalPoint (&panel, juce::Point<int>()).toFloat();
                const auto bounds = window.getLocalArea (control->getParentComponent(), control->getBounds());
                shown.push_back ({ control, caption, layout.text + offset, bounds });
            }
        }

        return shown;
    }

    /** Every painted caption inside the window is readable: see above. Answers how many were
        checked. */
    inline size_t expectReadableCaptions (juce::Component& window)
    {
        const auto shown = shownCaptions (window);
        const auto inside = window.getLocalBounds().toFloat();

        for (size_t i = 0; i < shown.size(); ++i)
        {
            const auto& a = shown[i];
            EXPECT_FALSE (a.text.isEmpty()) << "\"" << a.caption << "\" is painted as nothing";
            EXPECT_TRUE (inside.contains (a.text)) << "\"" << a.caption << "\" at " << a.text.toString() << " leaves the window";

            for (size_t j = 0; j < shown.size(); ++j)
            {
                if (i == j)
                    continue;

                const auto& b = shown[j];

                if (j > i)
                    EXPECT_FALSE (a.text.intersects (b.text)) << "\"" << a.caption << "\" " << a.text.toString()
                                                              << " runs into \"" << b.caption << "\" " << b.text.toString();

                EXPECT_FALSE (a.text.intersects (b.controlBounds.toFloat()))
                    << "\"" << a.caption << "\" " << a.text.toString() << " lies under the control of \"" << b.caption
                    << "\" " << b.controlBounds.toString();
            }
        }

        return shown.size();
    }
}
