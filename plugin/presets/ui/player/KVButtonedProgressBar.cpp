/*
 * Converts between a fraction of the track, a value in the caller's units and a thumb position in
 * pixels. The fraction, from 0 to 1, is the state kept, and the layout derives the thumb's place
 * from it. Mouse input goes through the normalized setter, which tells the listeners. The setters
 * in the caller's units stay silent, so a progress update does not come back as a seek.
 */
#include "plugin/presets/ui/player/KVButtonedProgressBar.h"

#include "plugin/presets/ui/widgets/PresetBrowserImages.h"

KVButtonedProgressBar::KVButtonedProgressBar (double maximum, bool)
    : maxValue (maximum)
{
    const auto image = PresetBrowserImages::sliderThumb();
    thumb.setImages (false, false, true, image, 1.0f, juce::Colours::transparentBlack, image, 1.0f,
                     juce::Colours::black.withAlpha (0.07f), image, 1.0f, juce::Colours::black.withAlpha (0.2f));
    thumb.setSize (image.getWidth(), image.getHeight());
    // Presses and drags on the thumb reach this bar's own mouse methods too, with the thumb as
    // their eventComponent.
    thumb.addMouseListener (this, false);
    addAndMakeVisible (thumb);
}

KVButtonedProgressBar::~KVButtonedProgressBar()
{
    thumb.removeMouseListener (this);
}

void KVButtonedProgressBar::setProgressNormalized (double x)
{
    position = juce::jlimit (0.0, 1.0, x);
    resized();
    // A listener may delete this bar; the checker then ends the round of calls.
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.progressHasChanged (this); });
}

void KVButtonedProgressBar::setProgress (double value)
{
    if (value < 0.0)
        position = 0.0;
    else if (value > maxValue)
        position = 1.0;
    else
        position = maxValue > 0.0 ? value / maxValue : 0.0;
    resized();
}

void KVButtonedProgressBar::setMaxValue (double newMax)
{
    // At maximum 100 and position 0.5 the value is 50, so a new maximum of 200 gives 0.25. A value
    // above the new maximum ends at 1, and a maximum of zero or less gives 0.
    position = newMax > 0.0 ? juce::jlimit (0.0, 1.0, maxValue * position / newMax) : 0.0;
    maxValue = newMax;
    resized();
}

void KVButtonedProgressBar::paint (juce::Graphics& g)
{
    const auto track = getLocalBounds().toFloat().withSizeKeepingCentre ((float) getWidth(), 3.0f);
    g.setColour (juce::Colour (0xff5a5a5a));
    g.fillRoundedRectangle (track, 1.5f);
    g.setColour (juce::Colour (0xff3fa3ce));
    g.fillRoundedRectangle (track.withWidth ((float) thumb.getBounds().getCentreX()), 1.5f);
}

void KVButtonedProgressBar::resized()
{
    // The left edge travels the width less two half thumbs: in a 200 pixel bar with a 20 pixel
    // thumb, 0.5 puts it at 90 and the centre at 100.
    thumb.setTopLeftPosition ((int) ((getWidth() - 2 * halfThumb()) * position), (getHeight() - thumb.getHeight()) / 2);
}

void KVButtonedProgressBar::mouseDown (const juce::MouseEvent& e)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    if (e.eventComponent == &thumb)
    {
        // Drag distances count from the press, so they must be added to the position held then,
        // not to the current one.
        dragStart = position;
        return;
    }

    const int h = halfThumb();
    const int x = e.getEventRelativeTo (this).x;
    if (x < h || x > getWidth() - h || getWidth() - 2 * h <= 0)
        return;

    // The inverse of the layout: with a width of 200 and a half thumb of 10, a press at 55 gives
    // 45 / 180 = 0.25.
    setProgressNormalized ((double) (x - h) / (double) (getWidth() - 2 * h));
}

void KVButtonedProgressBar::mouseDrag (const juce::MouseEvent& e)
{
    if (e.eventComponent != &thumb || getWidth() <= 0)
        return;

    setProgressNormalized (dragStart + (double) e.getDistanceFromDragStartX() / (double) getWidth());
}
