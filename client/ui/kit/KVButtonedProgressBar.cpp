#include "client/ui/kit/KVButtonedProgressBar.h"

#include "client/ui/kit/KVBuiltInImages.h"

KVButtonedProgressBar::KVButtonedProgressBar (double maximum, long usePlayerThumb)
    : juce::ProgressBar (KVButtonedProgressValues::progress), thumb ("thumb")
{
    maxValue = maximum;
    const auto image = KVBuiltInImages::sliderThumb (usePlayerThumb != 0);
    thumb.setImages (false, false, true,
                     image, 1.0f, juce::Colours::transparentBlack,
                     image, 1.0f, juce::Colours::black.withAlpha (0.07f),
                     image, 1.0f, juce::Colours::black.withAlpha (0.2f));
    thumb.setSize (image.getWidth(), image.getHeight());
    addAndMakeVisible (thumb);
}

KVButtonedProgressBar::~KVButtonedProgressBar() = default;

void KVButtonedProgressBar::resized()
{
    const int margin = thumb.getWidth() / 2 + thumb.getWidth() % 2;
    const auto clamped = juce::jlimit (0.0, 1.0, maxValue > 0.0 ? KVButtonedProgressValues::progress / maxValue : 0.0);
    thumb.setTopLeftPosition ((int) (margin + (getWidth() - 2 * margin) * clamped) - thumb.getWidth() / 2,
                              (getHeight() - thumb.getHeight()) / 2);
}
