/*
 * Offers the volume in two forms, a vertical slider or a strip between two icons, chosen by one
 * flag that both painting and layout read. Both children exist from the start, and listeners hook
 * straight onto the slider.
 */
#include "client/ui/kit/player/KVVolumeBar.h"

#include "client/ui/kit/KVBuiltInImages.h"

KVVolumeBar::KVVolumeBar()
    : muteIcon (KVBuiltInImages::player (KVBuiltInImages::Player::volumeMute)),
      fullIcon (KVBuiltInImages::player (KVBuiltInImages::Player::volumeFull)),
      slider (std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox))
{
    slider->setRange (0.0, 100.0, 5.0);
    slider->setColour (juce::Slider::trackColourId, juce::Colour ((juce::uint8) 217, (juce::uint8) 217, (juce::uint8) 217));
    slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colour ((juce::uint8) 68, (juce::uint8) 180, (juce::uint8) 227));
    slider->setLookAndFeel (&sliderLook);
    addAndMakeVisible (*slider);

    horizontalBar.setName ("VB");
    addChildComponent (horizontalBar);
}

KVVolumeBar::~KVVolumeBar()
{
    // Lets go of sliderLook before the members are destroyed, so the slider holds no pointer to a
    // look that is going away.
    slider->setLookAndFeel (nullptr);
}

void KVVolumeBar::addListener (juce::Slider::Listener* listener)
{
    slider->addListener (listener);
}

void KVVolumeBar::setVolume (double volume, juce::NotificationType notification)
{
    // The slider fits the value to its range and step first: 43 becomes 45, 120 becomes 100.
    slider->setValue (volume, notification);
}

void KVVolumeBar::setVertical (bool shouldBeVertical)
{
    // The children's bounds and visibility follow only in resized(), so choose the form before
    // giving the bar its size.
    vertical = shouldBeVertical;
    repaint();
}

void KVVolumeBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    if (vertical)
        return;

    g.drawImageAt (muteIcon, 14, (getHeight() - muteIcon.getHeight()) / 2);
    g.drawImageAt (fullIcon, getWidth() - 14 - fullIcon.getWidth(), (getHeight() - fullIcon.getHeight()) / 2);
}

void KVVolumeBar::resized()
{
    if (vertical)
    {
        slider->setVisible (true);
        slider->setBounds (2, 5, 18, juce::jmax (0, getHeight() - 10));
        return;
    }

    // The horizontal form keeps a band between the icons for a volume strip that is not shown.
    slider->setVisible (false);
    // With icons 16 wide in a bar 300 wide the strip runs from 51 to 249, 198 wide.
    const int left = 14 + muteIcon.getWidth() + 21;
    const int right = getWidth() - 14 - fullIcon.getWidth() - 21;
    horizontalBar.setBounds (left, (getHeight() - 18) / 2, juce::jmax (0, right - left), 18);
}
