/*
 * Paints the header bar's buttons as raised shapes in one fixed dark colour, ignoring the mouse
 * flags, and turns a progress bar into a ring whose coloured arc grows over a full background
 * circle.
 */
#include "client/ui/kit/skins/KVHeaderBarLookAndFeel.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/skins/KVSkinDrawing.h"

void KVHeaderBarLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    KVSkinDrawing::drawRaisedShape (g, KVSkinDrawing::raisedOutline (button.getWidth(), button.getHeight(), 4.0f),
                                    KVAppColours::ButtonStdBackgroundColour.darker (0.4f), button.getWidth(), button.getHeight());
}

void KVHeaderBarLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (KVAppColours::ButtonTextColour);
    g.setFont (getTextButtonFont (button, button.getHeight()).boldened());
    g.drawFittedText (button.getButtonText(), 4, 4, button.getWidth() - 8, button.getHeight() - 8,
                      juce::Justification::centred, 1);
}

void KVHeaderBarLookAndFeel::drawProgressBar (juce::Graphics& g, juce::ProgressBar& bar, int w, int h, double p,
                                              const juce::String&)
{
    g.fillAll (KVAppColours::HeaderBarBackgroundColour);

    // The 3 px margin on each side leaves room for the ring's 3 px stroke, which reaches 1.5 px
    // beyond the ellipse. A bar of 6 px or less shows just the background.
    const int w6 = w - 6, h6 = h - 6;
    if (w6 <= 0 || h6 <= 0)
        return;

    g.setColour (bar.findColour (juce::ProgressBar::backgroundColourId));
    g.drawEllipse (3.0f, 3.0f, (float) w6, (float) h6, 3.0f);

    // The framework uses values outside 0 to 1 for progress of unknown length; those, like 0,
    // leave the plain ring.
    if (p > 0.0 && p <= 1.0)
    {
        juce::Path arc;
        arc.startNewSubPath ((float) (w6 / 2), 3.0f);
        // Angles run clockwise from the top, so p = 0.25 ends the arc at three o'clock.
        arc.addArc (3.0f, 3.0f, (float) w6, (float) h6, 0.0f, (float) (p * juce::MathConstants<double>::twoPi), false);
        g.setColour (bar.findColour (juce::ProgressBar::foregroundColourId));
        g.strokePath (arc, juce::PathStrokeType (3.0f));
    }
}
