/*
 * Maps frequency and decibels to pixels and back, and paints the grid and response curve with the
 * same mapping. The editor places its nodes and reads their drags through these conversions too,
 * so a change to one direction needs the matching change in its inverse. Everything scales with
 * the component's current size, and the curve is taken afresh from the equaliser at each paint.
 */
#include "plugin/effects/ui/eq/MagnitudeResponseDisplay.h"

#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/ui/look/WendyFont.h"

#include <cmath>

namespace
{
    const juce::Colour COLOUR_GRADIENT_CENTRE (46, 46, 46);
    const juce::Colour COLOUR_GRADIENT_EDGES (36, 36, 36);
    const juce::Colour COLOUR_LINES (59, 59, 59);
    const juce::Colour COLOUR_LABELED_LINES (92, 92, 92);
    const juce::Colour COLOUR_TEXT (105, 105, 105);
    const juce::Colour COLOUR_PATH_STROKE (0, 191, 255);
    const juce::Colour COLOUR_LABEL_DB_BG (84, 140, 197);

    const double logOfRange = 7.6009026;       // ln 2000: 10 Hz at the left edge, 20 kHz at the right
}

const double MagnitudeResponseDisplay::markedFrequencies[21] = { 20, 30, 40, 60, 70, 80, 90, 200, 300, 400, 600, 700, 800,
                                                                 900, 2000, 3000, 4000, 6000, 7000, 8000, 9000 };
const double MagnitudeResponseDisplay::labelledFrequencies[6] = { 50, 100, 500, 1000, 5000, 10000 };

MagnitudeResponseDisplay::MagnitudeResponseDisplay (ParametricEQ& e) : eq (e)
{
    setInterceptsMouseClicks (false, false);
}

// Equal frequency ratios take equal widths: at 585 pixels wide, 100 Hz lands at ln 10 / ln 2000 *
// 585, about 177. The frequency must be above 0; below 10 Hz the result is negative.
double MagnitudeResponseDisplay::getXpositionForFrequency (double f) const
{
    return std::log (f / 10.0) / logOfRange * getWidth();
}

double MagnitudeResponseDisplay::getFrequencyForXposition (double x) const
{
    return getWidth() > 0 ? 10.0 * std::pow (2000.0, x / getWidth()) : 10.0;
}

// At a height of 386, +6 dB gives (-0.1 + 0.5) * 386 = 154.4, and 0 dB gives the middle, 193.
double MagnitudeResponseDisplay::getYpositionFordB (double dB) const
{
    return (dB / -60.0 + 0.5) * getHeight();
}

double MagnitudeResponseDisplay::getdBforYposition (double y) const
{
    return getHeight() > 0 ? (y / getHeight() - 0.5) * -60.0 : 0.0;
}

double MagnitudeResponseDisplay::getResponseYposition (double frequency) const
{
    const double magnitude = std::abs (eq.response (frequency));
    return getYpositionFordB (magnitude > 0.0 ? 20.0 * std::log10 (magnitude) : -1000.0);
}

void MagnitudeResponseDisplay::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (COLOUR_GRADIENT_CENTRE, w / 2.0f, h / 2.0f, COLOUR_GRADIENT_EDGES, 0.0f, 0.0f, true));
    g.fillAll();

    const auto font = WendyFont::getFont (12.0f);
    g.setFont (font);

    for (int d = 6; d <= 24; d += 6)
    {
        for (int sign : { 1, -1 })
        {
            const float y = (float) getYpositionFordB (sign * d);
            g.setColour (COLOUR_LINES);
            g.drawHorizontalLine ((int) y, 0.0f, w);
            g.setColour (COLOUR_TEXT);
            g.drawText ((sign > 0 ? "+" : "") + juce::String (sign * d), juce::Rectangle<float> (5.0f, y - 6.0f, 40.0f, 12.0f),
                        juce::Justification::centredLeft, false);
        }
    }

    g.setColour (COLOUR_LINES);
    for (double f : markedFrequencies)
        g.drawVerticalLine ((int) getXpositionForFrequency (f), 0.0f, h);

    for (double f : labelledFrequencies)
    {
        const float x = (float) getXpositionForFrequency (f);
        g.setColour (COLOUR_LABELED_LINES);
        g.drawVerticalLine ((int) x, 0.0f, h);

        // Whole kilohertz only: 5000 reads "5 kHz", but an added 1500 would be cut to "1 kHz".
        const auto label = f < 1000.0 ? juce::String ((int) f) + " Hz" : juce::String ((int) (f / 1000.0)) + " kHz";
        g.drawText (label, juce::Rectangle<float> (x - 30.0f, 15.0f, 60.0f, 12.0f), juce::Justification::centredTop, false);
    }

    const float middle = (float) (getHeight() / 2);
    juce::Path response;
    // The path starts and ends on the 0 dB line, well outside the sides, so the fill lies between
    // that line and the curve and the slanting joins stay out of view for widths below 3000.
    response.startNewSubPath (-1000.0f, middle - 1.0f);
    response.lineTo (0.0f, (float) getResponseYposition (10.0));

    for (int i = 1; i <= 800; ++i)
    {
        // Steps of equal ratio match equal steps in x: i = 400 gives about 447 Hz at half the
        // width. Each paint asks the equaliser for 801 responses in all, so more steps cost time.
        const double f = 10.0 * std::pow (2000.0, i / 800.0);
        response.lineTo ((float) i / 800.0f * w, (float) getResponseYposition (f));
    }

    response.lineTo (3000.0f, middle - 1.0f);
    response.closeSubPath();

    g.setColour (COLOUR_PATH_STROKE.withAlpha (0.35f));
    g.fillPath (response);
    g.setColour (COLOUR_PATH_STROKE);
    g.strokePath (response, juce::PathStrokeType (1.0f));

    g.setColour (COLOUR_LABEL_DB_BG);
    g.fillRoundedRectangle (9.0f, 14.0f, 14.0f, 11.0f, 2.0f);
    g.setColour (juce::Colours::white);
    g.drawText ("DB", juce::Rectangle<float> (9.0f, 14.0f, 14.0f, 11.0f), juce::Justification::centred, false);
}

void MagnitudeResponseDisplay::paintOverChildren (juce::Graphics& g)
{
    // Drawn after paint(), so the 0 dB line covers the curve's closing edge, which runs at the
    // same height.
    g.setColour (juce::Colours::white);
    g.fillRect (0, getHeight() / 2 - 1, getWidth(), 1);
}
