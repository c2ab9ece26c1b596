/*
 * Turns reported peaks into a falling level with a peak hold and draws both as a bar. Two
 * independent timers drive it: the model's tick folds the latest peak into its level and hold, and
 * the component's poll converts these to pixel positions and repaints if one moved. Positions
 * count unlit pixels from the loud end, so 0 is a full meter and the whole length an empty one.
 * The static mDisplayBars switches the look for all meters, and each component notices the change
 * at its next poll.
 */
#include "plugin/ui/kit/Meters.h"

#include "plugin/ui/kit/ComponentUIProxy.h"

#include <cmath>

bool AbstractMeter::mDisplayBars = false;

AbstractMeter::AbstractMeter()   { startTimer (tickMs); }
AbstractMeter::~AbstractMeter()  { stopTimer(); }

void AbstractMeter::timerCallback()
{
    // A higher peak is taken over at once; a lower one pulls the level down gradually. From 1.0, a
    // peak of 0.5 gives 0.95 and silence gives 0.9.
    level = peak >= level ? peak : level * decay + peak * mix;
    peak = 0.0f;
    holdTimeLeft = juce::jmax (0, holdTimeLeft - tickMs);

    // An equal level restarts the hold too. After the last restart the 16th tick brings the time
    // to 0 (15 x 33 = 495 leaves 5), and the hold starts falling in that same tick until the level
    // catches it.
    if (level >= holdLevel)
    {
        holdLevel = level;
        holdTimeLeft = holdMs;
    }
    else if (holdTimeLeft == 0)
    {
        holdLevel *= decay;
    }
}

//==============================================================================
const juce::Colour MeterComponent::COLOUR_VERTICAL_METER_BG (52, 52, 52);
const juce::Colour MeterComponent::COLOUR_HORIZONTAL_METER_BG (50, 48, 48);
const juce::Colour MeterComponent::COLOUR_HORIZONTAL_METER_LEFT (101, 225, 0);
const juce::Colour MeterComponent::COLOUR_HORIZONTAL_METER_RIGHT (225, 11, 0);
const juce::Colour MeterComponent::COLOUR_HORIZONTAL_HOLD_BAR (196, 80, 80);

namespace
{
    const juce::Colour verticalLow (1, 121, 184);
    const juce::Colour verticalHigh (94, 193, 225);
}

MeterComponent::MeterComponent()
{
    // paint() covers the whole area with the background image, which an opaque component has to
    // do.
    setOpaque (true);
    setInterceptsMouseClicks (false, true);
    ComponentUIProxy::HeavilyRepaintingComponentConnector::createConnectorForComponent (this);
    startTimer (40);
}

MeterComponent::~MeterComponent()   { stopTimer(); }

void MeterComponent::setMeter (AbstractMeter* m)
{
    meter = m;
    calculatePixelToDraw();
}

int MeterComponent::positionFor (float value, int length)
{
    // Expects 0..1. The curve gives quiet signals more room: over 100 pixels, 0 leaves 100 unlit,
    // 0.5 leaves 18 and 1 leaves none.
    const auto unlit = (1.0 - std::log10 (1.0 + 39.0 * (double) value) / std::log10 (40.0)) * length;
    return (int) std::nearbyint (unlit);   // ties to even, the default rounding mode
}

void MeterComponent::calculatePixelToDraw()
{
    float level = 0.0f, hold = 0.0f;

    if (meter != nullptr)
    {
        level = juce::jlimit (0.0f, 1.0f, meter->getLevel());
        // The hold is never below the level, so its mark cannot fall inside the lit part.
        hold = juce::jmax (level, juce::jmin (1.0f, meter->getHoldLevel()));
    }

    const auto length = isHorizontal() ? getWidth() : getHeight();
    levelPosition = positionFor (level, length);
    holdPosition = positionFor (hold, length);

    if (levelPosition != previousLevelPosition || holdPosition != previousHoldPosition)
    {
        previousLevelPosition = levelPosition;
        previousHoldPosition = holdPosition;
        repaint();
    }
}

void MeterComponent::resized()
{
    // At least one pixel each way, so that both images are valid even while the component has no
    // size.
    const auto w = juce::jmax (1, getWidth()), h = juce::jmax (1, getHeight());
    background = juce::Image (juce::Image::RGB, w, h, true);
    foreground = juce::Image (juce::Image::RGB, w, h, true);

    const auto horizontal = isHorizontal();
    juce::Graphics (background).fillAll (horizontal ? COLOUR_HORIZONTAL_METER_BG : COLOUR_VERTICAL_METER_BG);

    if (! horizontal)
    {
        juce::Graphics g (foreground);
        g.fillAll (COLOUR_VERTICAL_METER_BG);
        // The foreground holds a fully lit meter, of which paint() shows a part. At a height of
        // 100 the top 10 rows are red and the other 90 carry the blue gradient.
        const auto tenth = h / 10;

        if (! AbstractMeter::mDisplayBars)
        {
            g.setColour (juce::Colours::red);
            g.fillRect (1, 1, w - 2, tenth);
            g.setGradientFill (juce::ColourGradient (verticalLow, 0.0f, 0.0f, verticalHigh, (float) w, (float) h, false));
            g.fillRect (1, tenth, w - 2, h - tenth);
        }
        else
        {
            g.setColour (juce::Colours::red);
            if (h >= 20)
                for (int y = 1; y < tenth; y += 2)
                    g.fillRect (1, y, w - 2, 1);

            g.setGradientFill (juce::ColourGradient (verticalLow, 0.0f, 0.0f, verticalHigh, (float) w, (float) h, false));
            // Every second row is left in the background colour, which makes the stripes.
            for (int y = tenth; y < h; y += 2)
                g.fillRect (1, y, w - 2, 1);
        }
    }

    // No real position is -1, so the next call repaints even when the positions come out
    // unchanged.
    previousLevelPosition = previousHoldPosition = -1;
    calculatePixelToDraw();
}

void MeterComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const auto d = levelPosition, e = holdPosition;
    g.drawImageAt (background, 0, 0);

    if (isHorizontal())
    {
        // The gradient spans the full width, so a colour belongs to a place on the scale and not
        // to the current level.
        g.setGradientFill (juce::ColourGradient (COLOUR_HORIZONTAL_METER_LEFT, 0.0f, 0.0f,
                                                 COLOUR_HORIZONTAL_METER_RIGHT, (float) w, (float) h, false));
        if (AbstractMeter::mDisplayBars)
        {
            for (int x = 1; x < w - d; x += 2)
                g.fillRect (x, 1, 1, h - 2);
        }
        else
        {
            g.fillRect (1, 1, w - d - 1, h - 2);
        }

        g.setColour (juce::Colours::black);
        g.drawRect (getLocalBounds(), 1);

        // No mark at either extreme: at full scale (e = 0) it would land at x = w, outside the
        // component, and at silence e equals w.
        if (e > 0 && w - e > 0)
        {
            g.setColour (COLOUR_HORIZONTAL_HOLD_BAR);
            g.fillRect (w - e, 0, 1, h);
        }
    }
    else
    {
        // Source and destination are the same rectangle, so the lit part is uncovered from the
        // bottom without being scaled.
        if (d < h)
            g.drawImage (foreground, 0, d, w, h - d, 0, d, w, h - d);

        if (e < h)
        {
            g.setColour (verticalHigh);
            g.fillRect (1, e, w - 2, 2);
        }
    }
}

void MeterComponent::timerCallback()
{
    // The stripes are baked into the vertical foreground image, so a changed flag needs resized()
    // to build it anew.
    if (AbstractMeter::mDisplayBars != displayBars)
    {
        displayBars = AbstractMeter::mDisplayBars;
        resized();
    }

    calculatePixelToDraw();
}
