/*
 * Shows the state of the preview player and passes button presses to it. A press changes no button
 * here: it asks the player to pause or resume, and the buttons swap when the player's event
 * arrives. The play button, the pause button and the indicator share one spot at the left, so each
 * event handler shows one of them and hides the other two. Progress events go to the seek bar,
 * which holds whole seconds as its maximum.
 */
#include "plugin/presets/ui/player/KVPlayerTrackBar.h"

#include "plugin/presets/ui/widgets/PresetBrowserImages.h"

namespace
{
    void setTintedImages (juce::ImageButton& button, const juce::Image& image)
    {
        button.setImages (false, true, true, image, 1.0f, juce::Colours::transparentBlack, image, 1.0f,
                          juce::Colours::black.withAlpha (0.07f), image, 1.0f, juce::Colours::black.withAlpha (0.2f));
    }
}

KVPlayerTrackBar::KVPlayerTrackBar (bool)
{
    // The owner tells the seek bar by this name when it reports a change.
    progressBar.setName ("PB");
    setTintedImages (playImageButton, PresetBrowserImages::play());
    setTintedImages (pauseImageButton, PresetBrowserImages::pause());
    playImageButton.addListener (this);
    pauseImageButton.addListener (this);
    addAndMakeVisible (playImageButton);
    // Added hidden, since it lies exactly on top of the play button.
    addChildComponent (pauseImageButton);

    fileNameLabel.setColour (juce::Label::textColourId, juce::Colour (145, 145, 145));
    addAndMakeVisible (fileNameLabel);
    addAndMakeVisible (indicator);
    indicator.setVisible (true);
}

KVPlayerTrackBar::~KVPlayerTrackBar()
{
    // Asks for the existing player only, so that teardown does not create a new one.
    if (auto* player = AudioPlayManager::getInstanceWithoutCreating())
        player->removeListner (this);
}

void KVPlayerTrackBar::setVolume (double volume, bool moveBar)
{
    if (moveBar)
        progressBar.setProgress (volume);
    // The same as volume / 50: a volume of 15 gives a gain of 0.3.
    AudioPlayManager::getInstance()->setGain ((float) ((volume - 50.0) / 50.0 + 1.0));
}

void KVPlayerTrackBar::setProgress (double position, double length, double)
{
    // Fractions of a second are dropped: a length of 7.9 becomes 7, and a position of 7.6 then
    // shows as the end.
    lengthSeconds = (int) length;
    // The maximum goes first, because setProgress measures and clamps the position against it.
    progressBar.setMaxValue (lengthSeconds);
    progressBar.setProgress (position);
    resized();
}

void KVPlayerTrackBar::buttonClicked (juce::Button* button)
{
    if (button == &playImageButton)
        AudioPlayManager::getInstance()->resume();
    else if (button == &pauseImageButton)
        AudioPlayManager::getInstance()->pause();
}

void KVPlayerTrackBar::showParent (bool show)
{
    // There is no parent until the track bar has been added to one.
    if (auto* parent = getParentComponent())
        parent->setVisible (show);
}

void KVPlayerTrackBar::goToPlay (juce::String name)
{
    showParent (true);
    lengthSeconds = 0;
    // While the preview loads there is nothing to pause or resume, so both buttons go until
    // played() or paused() brings one back.
    playImageButton.setVisible (false);
    pauseImageButton.setVisible (false);
    indicator.setVisible (true);
    fileNameLabel.setText (name, juce::dontSendNotification);
    resized();
}

void KVPlayerTrackBar::played()
{
    showParent (true);
    playImageButton.setVisible (false);
    indicator.setVisible (false);
    pauseImageButton.setVisible (true);
}

void KVPlayerTrackBar::paused()
{
    showParent (true);
    playImageButton.setVisible (true);
    pauseImageButton.setVisible (false);
    indicator.setVisible (false);
    resized();
}

void KVPlayerTrackBar::stopped()
{
    showParent (false);
    playImageButton.setVisible (true);
    pauseImageButton.setVisible (false);
    indicator.setVisible (false);
    // The close button of the player bar merely sends the stopped event; this call turns it into a
    // stop of the player.
    AudioPlayManager::getInstance()->stop();
    resized();
}

void KVPlayerTrackBar::progressChanged (double position, double length, double downloaded)
{
    setProgress (position, length, downloaded);
}

void KVPlayerTrackBar::resized()
{
    const int h = getHeight();
    indicator.setBounds (8, (h - 16) / 2, 16, 16);
    const int side = h / 2;
    playImageButton.setBounds (8, (h - side) / 2, side, side);
    pauseImageButton.setBounds (8, (h - side) / 2, side, side);
    // The 24 pixels are the margin left of the button, the gap after it and the margin at the
    // right edge, 8 each.
    fileNameLabel.setBounds (pauseImageButton.getRight() + 8, 0, juce::jmax (0, getWidth() - pauseImageButton.getWidth() - 24), h);
}
