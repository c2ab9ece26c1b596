#include "client/ui/kit/KVIntervalBar.h"

#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVBuiltInImages.h"

// Both thumbs show the volume slider's grip.
KVIntervalBar::KVIntervalBar() : thumbImage (KVBuiltInImages::sliderThumb (false))
{
    for (auto* thumb : { &leftImageButton, &rightImageButton })
    {
        thumb->setImages (false, false, true,
                          thumbImage, 1.0f, juce::Colours::transparentBlack,
                          thumbImage, 1.0f, juce::Colours::black.withAlpha (0.07f),
                          thumbImage, 1.0f, juce::Colours::black.withAlpha (0.2f));
        thumb->setSize (thumbImage.getWidth(), thumbImage.getHeight());
        addAndMakeVisible (thumb);
    }
}

KVIntervalBar::~KVIntervalBar() = default;

void KVIntervalBar::setRange (juce::int64 newMinimum, juce::int64 newMaximum)
{
    minimum = newMinimum;
    maximum = newMaximum;
    resized();
    repaint();
}

void KVIntervalBar::setValues (juce::int64 left, juce::int64 right)
{
    leftValue = left;
    rightValue = right;
    resized();
    repaint();
}

void KVIntervalBar::resized()
{
    const double half = thumbImage.getWidth() * 0.5;
    const double track = getWidth() - 2.0 * half;
    const double span = (double) (maximum - minimum);
    auto place = [&] (juce::ImageButton& thumb, juce::int64 value)
    {
        const double x = span != 0.0 ? half + (double) (value - minimum) * track / span : half;
        thumb.setTopLeftPosition ((int) (x - half), (getHeight() - thumb.getHeight()) / 2);
    };
    place (leftImageButton, leftValue);
    place (rightImageButton, rightValue);
}

void KVIntervalBar::paint (juce::Graphics& g)
{
    if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&getLookAndFeel()))
        look->drawIntervalBar (g, *this, getWidth(), getHeight(), leftValue, rightValue, minimum, maximum, false);
}
