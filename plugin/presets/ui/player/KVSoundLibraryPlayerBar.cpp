/*
 * Joins the track bar, the volume control and the close button to the preview player. The volume
 * is kept here, so it outlasts the call-out, whose slider is made anew on each opening; a slider
 * change goes through the track bar to the player's gain. Seeks come from the track bar's seek bar
 * and go straight to the player. Closing works through the player's stopped event, so its other
 * listeners learn of it as well.
 */
#include "plugin/presets/ui/player/KVSoundLibraryPlayerBar.h"

#include "plugin/presets/ui/widgets/PresetBrowserImages.h"

namespace
{
    const juce::Colour separatorLine ((juce::uint8) 206, (juce::uint8) 206, (juce::uint8) 206, (juce::uint8) 254);
    constexpr int buttonSide = 33;
    constexpr int sliderWidth = 24, sliderHeight = 146;
}

KVSoundLibraryPlayerBar::KVSoundLibraryPlayerBar (juce::Colour backgroundColour, bool layoutFlag)
    : background (backgroundColour), trackBar (layoutFlag)
{
    setName ("playerBar");
    trackBar.setName ("playerTrackBar");
    addAndMakeVisible (trackBar);

    const auto volumeImage = PresetBrowserImages::volumeFull();
    volumeButton.setImages (false, false, true, volumeImage, 1.0f, juce::Colours::transparentBlack, volumeImage, 1.0f,
                            juce::Colours::black.withAlpha (0.07f), volumeImage, 1.0f, juce::Colours::black.withAlpha (0.2f));
    const auto closeImage = PresetBrowserImages::closeButton();
    const auto grey = juce::Colours::lightgrey;
    closeButton.setImages (false, false, true, closeImage, 1.0f, grey, closeImage, 1.0f, grey.darker (0.07f),
                           closeImage, 1.0f, grey.darker (0.2f));

    for (auto* button : { &volumeButton, &closeButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Both registrations are undone in the destructor: the seek bar reports user seeks to this
    // object, and the player reports its events to the track bar.
    trackBar.getProgressBar().addListener (this);
    AudioPlayManager::getInstance()->addListner (&trackBar);
    // Applies the starting volume at once, so the first preview plays at the level the slider will
    // show: 15, a gain of 0.3.
    trackBar.setVolume (volume, true);
}

KVSoundLibraryPlayerBar::~KVSoundLibraryPlayerBar()
{
    // The slider in an open call-out has this bar as its listener, so the box is asked to close.
    // The pointer is null if the box has already gone.
    if (auto* box = callOut.getComponent())
        box->dismiss();
    trackBar.getProgressBar().removeListener (this);
    if (auto* player = AudioPlayManager::getInstanceWithoutCreating())
        player->removeListner (&trackBar);
}

void KVSoundLibraryPlayerBar::openVolumeCallOut()
{
    auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider->setName ("volumeBar");
    slider->setRange (0.0, 100.0, 5.0);
    slider->setValue (volume, juce::dontSendNotification);
    // The call-out takes its size from its content, so the slider needs its size before the
    // launch.
    slider->setSize (sliderWidth, sliderHeight);
    slider->addListener (this);

    const auto screen = volumeButton.getScreenBounds();
    // Without a parent component the box sits on the desktop, so the areas given to it are in
    // screen coordinates. It takes over the slider and deletes itself once dismissed, which is why
    // only a SafePointer to it is kept.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (slider), screen, nullptr);
    box.setArrowSize (8.0f);
    // The area the box should fit in lies above the button: for a 33 pixel button at (400, 600) it
    // starts at (385, 421) and ends at 567 down.
    const juce::Rectangle<int> area (screen.getX() - screen.getWidth() / 2 + 1, screen.getY() - screen.getHeight() - sliderHeight,
                                     sliderWidth, sliderHeight);
    box.updatePosition (screen, area);
    callOut = &box;
}

void KVSoundLibraryPlayerBar::buttonClicked (juce::Button* button)
{
    if (button == &volumeButton)
    {
        openVolumeCallOut();
    }
    else if (button == &closeButton)
    {
        setVisible (false);
        callOut = nullptr;
        // The event is delivered later on the message thread; the track bar's stopped() then stops
        // the player.
        AudioPlayManager::getInstance()->notifyStopped();
        if (auto* parent = getParentComponent())
        {
            // Lets the parent lay itself out again now that this bar is hidden.
            parent->resized();
            parent->repaint();
        }
    }
}

void KVSoundLibraryPlayerBar::sliderValueChanged (juce::Slider* slider)
{
    volume = slider->getValue();
    // False leaves the seek bar alone, as it shows the playing position and not the volume.
    trackBar.setVolume (volume, false);
}

void KVSoundLibraryPlayerBar::progressHasChanged (KVButtonedProgressBar* bar)
{
    // Back to the bar's units: halfway along a preview of 180 seconds gives 90, which setPosition
    // takes as seconds.
    const double value = bar->getProgressNormalized() * bar->getMaxValue();
    if (bar->getName() == "VB")
    {
        volume = value;
        trackBar.setVolume (volume, false);
    }
    else if (bar->getName() == "PB")
    {
        AudioPlayManager::getInstance()->setPosition (value);
    }
}

void KVSoundLibraryPlayerBar::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (separatorLine);
    g.drawHorizontalLine (0, 0.0f, (float) getWidth());
    g.drawVerticalLine (closeButton.getX(), 0.0f, (float) getHeight());
    g.drawVerticalLine (volumeButton.getX(), 0.0f, (float) getHeight());
}

void KVSoundLibraryPlayerBar::resized()
{
    closeButton.setBounds (getWidth() - buttonSide, 0, buttonSide, buttonSide);
    volumeButton.setBounds (closeButton.getX() - buttonSide, 0, buttonSide, buttonSide);
    // Starts one pixel down, so that the track bar does not cover the separator line in the top
    // row.
    trackBar.setBounds (0, 1, juce::jmax (0, volumeButton.getX()), getHeight());
}
