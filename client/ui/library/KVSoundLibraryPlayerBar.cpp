/*
 * Shows the preview player's track bar and, in the full version, a speaker button that opens a
 * pop-up volume slider. PlayerLink sits between the track bar and the shared AudioPlayManager: the
 * bar's commands go out through it and the player's events come back through it. Volume changes
 * arrive from the track bar or from the slider, and both are kept in one field that sets the
 * slider the next time it opens. Seeking goes straight to the player.
 */
#include "client/ui/library/KVSoundLibraryPlayerBar.h"

#include "client/comm/KVSoundNotificationSystem.h"
#include "client/ui/kit/KVBuiltInImages.h"
#include "client/ui/kit/player/KVPlayerTrackBar.h"
#include "client/ui/kit/player/KVVolumeBar.h"

/** Drives the preview player for the track bar, and tells the track bar what the player does. */
class KVSoundLibraryPlayerBar::PlayerLink : public KVPlayerTrackBar::Transport,
                                            public AudioPlayManager::Listener
{
public:
    // Linking takes two steps because each side needs the other: the track bar is given this link
    // in its constructor, and the link gets the bar afterwards. The pointer is set before
    // registering, so the first event already finds it.
    void attach (KVPlayerTrackBar* bar)
    {
        trackBar = bar;
        AudioPlayManager::getInstance()->addListner (this);
    }

    ~PlayerLink() override
    {
        // Asks for an existing player only, so that closing the bar does not create one just to
        // unregister from it.
        if (auto* player = AudioPlayManager::getInstanceWithoutCreating())
            player->removeListner (this);
    }

    void resume() override              { AudioPlayManager::getInstance()->resume(); }
    void pause() override               { AudioPlayManager::getInstance()->pause(); }
    void playNext() override            { AudioPlayManager::getInstance()->playNext(); }
    void playPrevious() override        { AudioPlayManager::getInstance()->playPrevious(); }
    void stop() override                { AudioPlayManager::getInstance()->stop(); }
    void setGain (float gain) override  { AudioPlayManager::getInstance()->setGain (gain); }
    void setAlertVolume (double value) override
    {
        if (auto* sounds = KVSoundNotificationSystem::getInstanceWithoutCreating())
            sounds->setVolume (value);
    }

    void played() override                      { if (trackBar != nullptr) trackBar->played(); }
    void stopped() override                     { if (trackBar != nullptr) trackBar->stopped(); }
    void paused() override                      { if (trackBar != nullptr) trackBar->paused(); }
    void goToPlay (juce::String name) override  { if (trackBar != nullptr) trackBar->goToPlay (name); }
    void progressChanged (double position, double length, double loaded) override
    {
        if (trackBar != nullptr)
            trackBar->progressChanged (position, length, loaded);
    }

private:
    KVPlayerTrackBar* trackBar = nullptr;
};

namespace
{
    juce::Image speakerImage()
    {
        static const juce::Image image = []
        {
            juce::Image speaker (juce::Image::ARGB, 33, 33, true);
            juce::Graphics g (speaker);
            g.setColour (juce::Colour (120, 120, 120));
            juce::Path body;
            body.addRectangle (8.0f, 13.0f, 5.0f, 7.0f);
            body.addTriangle (12.0f, 13.0f, 19.0f, 7.0f, 19.0f, 26.0f);
            body.addTriangle (12.0f, 20.0f, 19.0f, 26.0f, 12.0f, 13.0f);
            g.fillPath (body);
            juce::Path waves;
            // Angles run clockwise from the top in radians: 0.6 to 2.5 is about 34 to 143 degrees,
            // so both waves bulge to the right.
            waves.addCentredArc (19.0f, 16.5f, 5.0f, 5.0f, 0.0f, 0.6f, 2.5f, true);
            waves.addCentredArc (19.0f, 16.5f, 9.0f, 9.0f, 0.0f, 0.6f, 2.5f, true);
            g.strokePath (waves, juce::PathStrokeType (1.5f));
            return speaker;
        }();
        return image;
    }
}

KVSoundLibraryPlayerBar::KVSoundLibraryPlayerBar (bool reduced) : reducedVersion (reduced)
{
    setName ("playerBar");
    link = std::make_unique<PlayerLink>();

    // The launch window's bar is a 45-pixel strip: one compact row. The status-bar popup's
    // reduced bar has the room for the tall layout, with both times beside the seek bar.
    trackBar = std::make_unique<KVPlayerTrackBar> (reduced, link.get());
    trackBar->setComponentID ("playerTrackBar");
    trackBar->addKVButtonedProgressBarListener (this);
    addAndMakeVisible (*trackBar);
    trackBar->setVolume (15.0, true);
    link->attach (trackBar.get());

    volumeButton = std::make_unique<juce::ImageButton> ();
    const auto image = speakerImage();
    // One image serves all three states and only the black tint differs: 0.2 at rest, a lighter
    // 0.07 under the mouse, a darker 0.3 when pressed.
    volumeButton->setImages (false, false, true,
                             image, 1.0f, juce::Colours::black.withAlpha (0.2f),
                             image, 1.0f, juce::Colours::black.withAlpha (0.07f),
                             image, 1.0f, juce::Colours::black.withAlpha (0.3f));
    volumeButton->addListener (this);
    // Created in both versions, so that resized() and the destructor can use it without a null
    // check; the reduced bar keeps it hidden.
    addChildComponent (*volumeButton);
    volumeButton->setVisible (! reduced);
}

KVSoundLibraryPlayerBar::~KVSoundLibraryPlayerBar()
{
    volumeButton->removeListener (this);
    // The track bar was given a raw pointer to the link, so it goes first.
    trackBar.reset();
    link.reset();
}

void KVSoundLibraryPlayerBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}

void KVSoundLibraryPlayerBar::resized()
{
    trackBar->setBounds (getLocalBounds());
    volumeButton->setBounds (getWidth() - 33, getHeight() - 30, 33, 33);
}

void KVSoundLibraryPlayerBar::buttonClicked (juce::Button* button)
{
    if (button != volumeButton.get())
        return;

    // The call-out box owns the slider and deletes it on closing, which is why the value is kept
    // in a field here. Setting it silently, before the listener is added, keeps opening the box
    // from counting as a change.
    auto bar = std::make_unique<KVVolumeBar>();
    bar->setVertical (true);
    bar->setComponentID ("volumeBar");
    bar->setSize (24, 146);
    bar->setVolume (volume, juce::dontSendNotification);
    bar->addListener (this);

    const auto area = volumeButton->getScreenBounds();
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (bar), area, nullptr);
    box.setArrowSize (8.0f);
    // The second rectangle is the area to fit in, above the button. For a 33-pixel button at (900,
    // 700) its x is 900 - 16 + 1 = 885 and its y is 700 - 33 - 146 = 521.
    box.updatePosition (area, { area.getX() - area.getWidth() / 2 + 1, area.getY() - area.getHeight() - 146, 24, 146 });
}

void KVSoundLibraryPlayerBar::sliderValueChanged (juce::Slider* slider)
{
    volume = slider->getValue();
    trackBar->setVolume (volume, false);
}

void KVSoundLibraryPlayerBar::progressHasChanged (KVButtonedProgressBar* bar)
{
    // Turns the bar's fraction into its own units: 0.5 with a maxValue of 200 gives 100. The bar's
    // name then picks volume or position, and other names are ignored.
    const double value = bar->getFraction() * bar->maxValue;
    if (bar->getName() == "VB")
    {
        trackBar->setVolume (value, false);
        volume = value;
    }
    else if (bar->getName() == "PB")
    {
        AudioPlayManager::getInstance()->setPosition (value);
    }
}
