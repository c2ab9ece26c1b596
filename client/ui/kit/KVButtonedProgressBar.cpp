/*
 * A progress bar with a thumb that the user can drag, or move by clicking the track. The position
 * is kept as a fraction of the maximum; setProgress() and setMaxValue() take values in the
 * maximum's own units and convert them. Program changes and mouse changes both go through
 * valuesChanged(), which places the thumb and repaints, but only the mouse handlers tell the
 * listeners, so a listener may call setProgress() without being called back.
 */
#include "client/ui/kit/KVButtonedProgressBar.h"

#include "client/ui/kit/KVBuiltInImages.h"

// The framework's bar keeps a reference to the progress value, so assigning to that value is
// enough to update what it refers to.
KVButtonedProgressBar::KVButtonedProgressBar (double maximum, long usePlayerThumb)
    : juce::ProgressBar (KVButtonedProgressValues::progress), thumb ("sliderImageButton")
{
    maxValue = maximum;
    const auto image = KVBuiltInImages::sliderThumb (usePlayerThumb != 0);
    // One picture serves the normal, hover and pressed states; only the dark overlay differs. The
    // first argument turns off automatic sizing, hence the setSize below.
    thumb.setImages (false, false, true,
                     image, 1.0f, juce::Colours::transparentBlack,
                     image, 1.0f, juce::Colours::black.withAlpha (0.07f),
                     image, 1.0f, juce::Colours::black.withAlpha (0.2f));
    thumb.setSize (image.getWidth(), image.getHeight());
    addAndMakeVisible (thumb);
    // Mouse events on a child do not reach its parent by themselves; this brings the thumb's
    // presses and drags to mouseDown() and mouseDrag() here.
    thumb.addMouseListener (this, true);
}

KVButtonedProgressBar::~KVButtonedProgressBar()
{
    thumb.removeMouseListener (this);
}

// With a maximum of 200, 50 becomes 0.25, -3 becomes 0 and 250 becomes 1.
double KVButtonedProgressBar::fractionOf (double value) const
{
    if (value < 0.0)
        return 0.0;
    if (value > maxValue)
        return 1.0;
    // With no length yet (maximum 0) the thumb rests at the start.
    return maxValue > 0.0 ? value / maxValue : 0.0;
}

void KVButtonedProgressBar::setProgress (double value, double secondary)
{
    const double oldProgress = KVButtonedProgressValues::progress, oldSecondary = secondaryProgress;
    KVButtonedProgressValues::progress = fractionOf (value);
    secondaryProgress = fractionOf (secondary);
    valuesChanged (oldProgress, oldSecondary);
}

void KVButtonedProgressBar::valuesChanged (double oldProgress, double oldSecondary)
{
    // Must run even when the fraction is unchanged. At 50 of 100, setMaxValue (200) turns 0.5 into
    // 0.25 without moving the thumb; a following setProgress (50, ...) finds 0.25 already set, and
    // only this call moves it.
    resized();
    if (oldProgress != KVButtonedProgressValues::progress || oldSecondary != secondaryProgress)
        repaint();
}

void KVButtonedProgressBar::paint (juce::Graphics& g)
{
    // The value itself, not the framework's slowly following copy of it (which only its
    // polling timer moves).
    getLookAndFeel().drawProgressBar (g, *this, getWidth(), getHeight(), KVButtonedProgressValues::progress, {});
}

void KVButtonedProgressBar::setMaxValue (double newMax)
{
    const double old = KVButtonedProgressValues::progress, oldMax = maxValue;
    // Keeps the position in units while the scale changes, so it needs the old maximum, which is
    // replaced only afterwards.
    if (newMax > 0.0)
        KVButtonedProgressValues::progress = maxValue * KVButtonedProgressValues::progress / newMax;
    else
        KVButtonedProgressValues::progress = 0.0;
    maxValue = newMax;

    // The thumb moves with the setProgress that follows; the track (the secondary value is
    // drawn against the maximum) is drawn anew now.
    if (old != KVButtonedProgressValues::progress || oldMax != maxValue)
        repaint();
}

void KVButtonedProgressBar::addListener (Listener* listener)
{
    // Null is dropped here because tellListeners() calls each entry untested.
    if (listener != nullptr)
        listeners.add (listener);
}

void KVButtonedProgressBar::tellListeners()
{
    for (auto* listener : listeners)
        listener->progressHasChanged (this);
}

void KVButtonedProgressBar::resized()
{
    thumb.setTopLeftPosition ((int) ((getWidth() - 2 * half()) * KVButtonedProgressValues::progress),
                              (int) ((getHeight() - thumb.getHeight()) * 0.5));
}

void KVButtonedProgressBar::mouseDown (const juce::MouseEvent& e)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // A press on the thumb changes nothing yet; it records where the drag starts. Its coordinates
    // are relative to the thumb, so they must not reach the track calculation below.
    if (e.eventComponent == &thumb || thumb.isParentOf (e.eventComponent))
    {
        dragStartProgress = KVButtonedProgressValues::progress;
        return;
    }

    const int x = e.getPosition().x;
    const int track = getWidth() - 2 * half();
    if (half() > x || x > getWidth() - half() || ! isEnabled() || track <= 0)
        return;

    const double old = KVButtonedProgressValues::progress;
    // With a width of 110 and half() of 5 the track is 100, so a click at x = 30 gives 0.25.
    KVButtonedProgressValues::progress = juce::jlimit (0.0, 1.0, (double) (x - half()) / (double) track);
    valuesChanged (old, secondaryProgress);
    tellListeners();
}

void KVButtonedProgressBar::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown())
        return;
    // A drag that began on the track is ignored; its press has already moved the thumb.
    if (! (e.eventComponent == &thumb || thumb.isParentOf (e.eventComponent)) || ! isEnabled())
        return;

    const double old = KVButtonedProgressValues::progress;
    // The distance counts from the press, not from the previous event, so it is added to the
    // recorded start and not to the current value. The limit holds the thumb at the ends: 0.9 plus
    // 0.3 gives 1.0.
    KVButtonedProgressValues::progress = juce::jlimit (0.0, 1.0, dragStartProgress + (double) e.getDistanceFromDragStartX() / (double) getWidth());
    valuesChanged (old, secondaryProgress);
    tellListeners();
}
