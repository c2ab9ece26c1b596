/*
 * Turns two 64-bit values into thumb positions and mouse drags back into values. The bar listens
 * to its thumbs' mouse events: a press records the thumb and its value, and each drag works out
 * the new value from that start. The setters clamp, exchange the thumbs if they crossed and can
 * tell the listeners, but they do not move anything on screen; update() has to follow them.
 */
#include "client/ui/kit/KVIntervalBar.h"

#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVBuiltInImages.h"

// Both thumbs show the volume slider's grip.
KVIntervalBar::KVIntervalBar() : thumbImage (KVBuiltInImages::sliderThumb (false))
{
    leftThumb = std::make_unique<juce::ImageButton> ("leftImageButton");
    rightThumb = std::make_unique<juce::ImageButton> ("rightImageButton");
    for (auto* thumb : { leftThumb.get(), rightThumb.get() })
    {
        thumb->setImages (true, false, true,
                          thumbImage, 1.0f, juce::Colours::transparentBlack,
                          thumbImage, 1.0f, juce::Colours::black.withAlpha (0.07f),
                          thumbImage, 1.0f, juce::Colours::black.withAlpha (0.2f));
        thumb->setSize (thumbImage.getWidth(), thumbImage.getHeight());
        thumb->addMouseListener (this, false);
        thumb->addListener (this);
        addAndMakeVisible (thumb);
    }
}

KVIntervalBar::~KVIntervalBar()
{
    for (auto* thumb : { leftThumb.get(), rightThumb.get() })
    {
        thumb->removeMouseListener (this);
        thumb->removeListener (this);
    }
}

void KVIntervalBar::swapIfCrossed()
{
    // The thumbs change hands with the values. With values 10 and 80, dragging the left thumb to
    // 90 gives left 80 and right 90, and the dragged button is now rightThumb, so the next drag
    // event goes to setRightValue.
    if (rightValue < leftValue)
    {
        std::swap (leftValue, rightValue);
        std::swap (leftThumb, rightThumb);
    }
}

void KVIntervalBar::notifyListeners()
{
    // Walks a copy, so a listener may add or remove entries while it is being told.
    for (auto* listener : juce::Array<Listener*> (listeners))
        listener->intervalChanged (this);
}

void KVIntervalBar::setLeftValue (juce::int64 value, bool notify)
{
    // The inner jmax keeps the upper limit from falling below the lower one, which jlimit
    // requires; with such bounds the value becomes minValue.
    leftValue = juce::jlimit (minValue, juce::jmax (minValue, maxValue), value);
    swapIfCrossed();
    if (notify)
        notifyListeners();
}

void KVIntervalBar::setRightValue (juce::int64 value, bool notify)
{
    rightValue = juce::jlimit (minValue, juce::jmax (minValue, maxValue), value);
    swapIfCrossed();
    if (notify)
        notifyListeners();
}

void KVIntervalBar::update()
{
    resized();
    repaint();
}

void KVIntervalBar::setVisibilityOfSecondSlider (bool shouldBeVisible)
{
    rightThumb->setVisible (shouldBeVisible);
}

void KVIntervalBar::setRange (juce::int64 newMinimum, juce::int64 newMaximum)
{
    minValue = newMinimum;
    maxValue = newMaximum;
    update();
}

void KVIntervalBar::setValues (juce::int64 left, juce::int64 right)
{
    // Stored as given, with no clamping, swapping or notification, so the caller passes them in
    // order and within the bounds.
    leftValue = left;
    rightValue = right;
    update();
}

void KVIntervalBar::addListener (Listener* listener)
{
    listeners.add (listener);
}

void KVIntervalBar::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void KVIntervalBar::resized()
{
    const int w = getWidth(), h = getHeight();
    const int t = thumbImage.getWidth();
    const int top = (int) ((h - thumbImage.getHeight()) * 0.5);

    // Equal bounds would divide by zero below, so the thumbs simply rest at the two ends.
    if (maxValue == minValue)
    {
        leftThumb->setTopLeftPosition (0, top);
        rightThumb->setTopLeftPosition (w - rightThumb->getWidth(), top);
        return;
    }

    // The thumb's width is taken off the travel so that both thumbs stay inside the bar. With a
    // width of 220, a thumb of 20 and bounds 0..100, p is 2: a left value of 10 puts the left
    // thumb at 20, and a right value of 80 puts the right edge at 180.
    const double p = (double) (w - t) / (double) (maxValue - minValue);
    leftThumb->setTopLeftPosition ((int) ((double) (leftValue - minValue) * p), top);
    const int rightEdge = (int) ((double) (rightValue - minValue) * p + t);
    rightThumb->setTopLeftPosition (rightEdge - rightThumb->getWidth(), top);
}

void KVIntervalBar::paint (juce::Graphics& g)
{
    if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&getLookAndFeel()))
        look->drawIntervalBar (g, *this, getWidth(), getHeight(), leftValue, rightValue, minValue, maxValue,
                               ! rightThumb->isVisible());
}

void KVIntervalBar::mouseDown (const juce::MouseEvent& e)
{
    draggedThumb = nullptr;
    if (e.eventComponent == leftThumb.get())
    {
        draggedThumb = leftThumb.get();
        dragStartValue = leftValue;
    }
    else if (e.eventComponent == rightThumb.get())
    {
        draggedThumb = rightThumb.get();
        dragStartValue = rightValue;
    }
}

void KVIntervalBar::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mouseWasClicked() || ! isEnabled())
        return;

    dragging = true;
    if (draggedThumb != nullptr)
    {
        const bool movingLeft = draggedThumb == leftThumb.get();
        juce::int64 value = maxValue;
        if (maxValue != minValue)
        {
            // Pixels per unit: 200 pixels over a range of 100 give 2, so a drag of 30 pixels adds
            // 15 to the value held at the press.
            const float q = (float) getWidth() / (float) (maxValue - minValue);
            const auto d = (juce::int64) ((float) e.getDistanceFromDragStartX() / q);
            value = dragStartValue + d;
        }

        // The dragged thumb keeps its own pointer through a swap: it goes on moving.
        if (movingLeft)
            setLeftValue (value, true);
        else
            setRightValue (value, true);
    }

    update();
}

void KVIntervalBar::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
    {
        // Cleared before the last notification, so listeners can tell the final value from those
        // during the drag by isDragging().
        dragging = false;
        notifyListeners();
    }
    draggedThumb = nullptr;
}
