/*
 * Builds the player strip: transport buttons, file name, elapsed and total time, and a progress
 * bar, in a tall or a compact arrangement. Clicks and arrow keys are passed to the transport and
 * change nothing on screen by themselves; the picture changes when played(), paused(), stopped(),
 * goToPlay() or progressChanged() is called. Play, pause and the loading indicator share one spot,
 * and showState() picks which is seen. The length kept by setProgress() and goToPlay() decides in
 * resized() whether the bar is enabled, so a change of length has to be followed by resized().
 */
#include "client/ui/kit/player/KVPlayerTrackBar.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVBuiltInImages.h"

const juce::Colour KVPlayerTrackBar::GRAY_COLOUR ((juce::uint8) 235, (juce::uint8) 238, (juce::uint8) 240, (juce::uint8) 254);

// Formats seconds as s, m:ss or h:mm:ss and records the form in layout as 1, 2 or 3. With
// keepLayout the recorded form is read instead, so a position gets the same fields as its length:
// 3725 gives "1:02:05" and layout 3, after which 65 gives "0:01:05" rather than "1:05". Negative
// input counts as 0.
juce::String valueToString_secsec (long seconds, unsigned char& layout, bool keepLayout)
{
    seconds = juce::jmax (0L, seconds);
    const long h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;

    if (! keepLayout)
        layout = 0;

    juce::String text;
    bool wroteHours = false, wroteMinutes = false;

    if (h > 0 || (keepLayout && layout == 3))
    {
        text << h << ":";
        wroteHours = true;
    }

    // Once hours are written the minutes must follow even when they are 0, otherwise 3605 would
    // read "1:05" instead of "1:00:05".
    if (m > 0 || wroteHours || (keepLayout && layout == 2))
    {
        const bool pad = keepLayout ? layout == 3 : wroteHours;
        text << (pad && m < 10 ? "0" : "") << m << ":";
        wroteMinutes = true;
    }

    const bool padSeconds = keepLayout ? (layout == 2 || layout == 3) : (wroteHours || wroteMinutes);
    text << (padSeconds && s < 10 ? "0" : "") << s;

    if (! keepLayout)
        layout = wroteHours ? 3 : (wroteMinutes ? 2 : 1);
    return text;
}

namespace
{
    /** The player's image buttons: the picture at a fixed height, darker under the pointer. */
    void setPlayerImage (juce::ImageButton& button, KVBuiltInImages::Player kind, int height)
    {
        const auto source = KVBuiltInImages::player (kind);
        // The division is done in double to keep the proportions: a 30 by 20 picture at height 10
        // becomes 15 wide, where integer division would give 10.
        const int width = (int) ((double) source.getWidth() / (double) source.getHeight() * height);
        const auto image = source.rescaled (width, height, juce::Graphics::highResamplingQuality);
        // The flags leave the button's size alone and stop the picture being scaled to it, so a 17
        // pixel high picture stays that high in a 20 pixel button.
        button.setImages (false, false, true,
                          image, 1.0f, juce::Colours::transparentBlack,
                          image, 1.0f, juce::Colours::black.withAlpha (0.07f),
                          image, 1.0f, juce::Colours::black.withAlpha (0.2f));
    }
}

KVPlayerTrackBar::KVPlayerTrackBar (bool tall, Transport* player) : fullLayout (tall), transport (player)
{
    setPlayerImage (playButton, KVBuiltInImages::Player::play, 17);
    setPlayerImage (pauseButton, KVBuiltInImages::Player::pause, 17);
    setPlayerImage (nextButton, KVBuiltInImages::Player::forward, 10);
    setPlayerImage (prevButton, KVBuiltInImages::Player::rewind, 10);

    fileNameLabel.setColour (juce::Label::textColourId, juce::Colour ((juce::uint8) 68, (juce::uint8) 68, (juce::uint8) 68, (juce::uint8) 254));
    fileNameLabel.setFont (juce::Font (12.0f));
    if (fullLayout)
        fileNameLabel.setJustificationType (juce::Justification::centred);

    currentTimeButton.setTextColour (KVAppColours::StdTextColour);
    totalTimeButton.setTextColour (KVAppColours::StdTextColour);

    progressBar.setName ("PB");
    progressBar.setColour (juce::ProgressBar::backgroundColourId, GRAY_COLOUR);

    // Has to exist before the setProgress() and showState() calls below, since both end up
    // dereferencing it, the first through resized().
    loadingIndicator = new LoadingAnimating (0, 0, juce::Image());

    for (juce::Component* c : { (juce::Component*) &playButton, (juce::Component*) &nextButton, (juce::Component*) &prevButton,
                                (juce::Component*) &fileNameLabel, (juce::Component*) &currentTimeButton, (juce::Component*) &progressBar })
        addAndMakeVisible (c);
    // The compact form writes both times into currentTimeButton, so the separate total is added in
    // the tall form alone.
    if (fullLayout)
        addAndMakeVisible (totalTimeButton);
    addChildComponent (pauseButton);
    addChildComponent (loadingIndicator.get());

    for (juce::Button* b : { (juce::Button*) &playButton, (juce::Button*) &pauseButton, (juce::Button*) &nextButton,
                             (juce::Button*) &prevButton, (juce::Button*) &currentTimeButton, (juce::Button*) &totalTimeButton })
        b->addListener (this);

    setProgress (0.0, 0.0, 0.0);
    showState (true, false, false);
    addKeyListener (this);
}

KVPlayerTrackBar::~KVPlayerTrackBar()
{
    removeKeyListener (this);
    for (juce::Button* b : { (juce::Button*) &playButton, (juce::Button*) &pauseButton, (juce::Button*) &nextButton,
                             (juce::Button*) &prevButton, (juce::Button*) &currentTimeButton, (juce::Button*) &totalTimeButton })
        b->removeListener (this);
    removeChildComponent (loadingIndicator.get());
}

void KVPlayerTrackBar::showState (bool play, bool pause, bool loading)
{
    playButton.setVisible (play);
    pauseButton.setVisible (pause);
    loadingIndicator->setVisible (loading);
}

void KVPlayerTrackBar::setProgress (double position, double length, double loaded)
{
    // Fractions are cut off, so a length below one second counts as 0 and leaves the bar disabled.
    lengthSeconds = (int) length;

    progressBar.setMaxValue (length);
    progressBar.setProgress (position, loaded);
    progressBar.resized();

    // The total is formatted first because it sets the layout that the current time then follows.
    unsigned char layout = 0;
    auto total = valueToString_secsec ((long) length, layout, false);
    auto current = valueToString_secsec ((long) position, layout, true);
    // A total of "0" means no length is known yet, or less than a second; both times then show
    // "0:00".
    if (total == "0")
        total = current = "0:00";

    if (fullLayout)
    {
        currentTimeButton.setText (current);
        totalTimeButton.setText (total);
        currentTimeButton.repaint();
        totalTimeButton.repaint();
    }
    else
    {
        currentTimeButton.setText (current + "/" + total);
        currentTimeButton.repaint();
    }

    resized();
}

// Maps a volume to a gain of volume / 50: 0 is silent, 50 gives 1.0 and 100 gives 2.0. The alert
// volume receives the unconverted value. With moveBar the progress bar shows the volume, even when
// there is no transport.
void KVPlayerTrackBar::setVolume (double volume, bool moveBar)
{
    if (moveBar)
        progressBar.setProgress (volume, 0.0);

    if (transport != nullptr)
    {
        transport->setGain ((float) ((volume - 50.0) / 50.0 + 1.0));
        transport->setAlertVolume (volume);
    }
}

void KVPlayerTrackBar::addKVButtonedProgressBarListener (KVButtonedProgressBar::Listener* listener)
{
    progressBar.addListener (listener);
}

void KVPlayerTrackBar::played()
{
    showState (false, true, false);
}

// Unlike paused(), this also stops the transport.
void KVPlayerTrackBar::stopped()
{
    showState (true, false, false);
    if (transport != nullptr)
        transport->stop();
    resized();
}

void KVPlayerTrackBar::paused()
{
    showState (true, false, false);
    resized();
}

void KVPlayerTrackBar::goToPlay (juce::String name)
{
    // Clearing the length makes resized() disable the bar until setProgress() brings the new
    // file's length. The time texts keep their old values until then.
    lengthSeconds = 0;
    showState (false, false, true);
    fileNameLabel.setText (name, juce::dontSendNotification);
    resized();
}

void KVPlayerTrackBar::progressChanged (double position, double length, double loaded)
{
    setProgress (position, length, loaded);
}

// The time buttons are listened to as well, but match no branch, so clicking them does nothing.
void KVPlayerTrackBar::buttonClicked (juce::Button* button)
{
    if (transport == nullptr)
        return;

    if (button == &playButton)       transport->resume();
    else if (button == &pauseButton) transport->pause();
    else if (button == &nextButton)  transport->playNext();
    else if (button == &prevButton)  transport->playPrevious();
}

// Goes through the buttons' own click, so the keys end in buttonClicked() like the mouse.
// Returning true uses up the key; others are left for further handlers.
bool KVPlayerTrackBar::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        prevButton.triggerClick();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::rightKey))
    {
        nextButton.triggerClick();
        return true;
    }
    return false;
}

void KVPlayerTrackBar::paint (juce::Graphics& g)
{
    g.fillAll (GRAY_COLOUR);
}

// At width 300 the play button starts at 140 with its neighbours at 110 and 170, and the bar spans
// 30 to 270 between the two times. The jmax keeps the bar's width from going negative while the
// strip is still unsized, as during construction.
void KVPlayerTrackBar::layoutTall()
{
    const int w = getWidth();
    fileNameLabel.setBounds (0, 5, w, 25);
    playButton.setBounds ((w - 20) / 2, 32, 20, 20);
    prevButton.setBounds (playButton.getBounds().translated (-30, 0));
    nextButton.setBounds (playButton.getBounds().translated (30, 0));
    progressBar.setBounds (30, 55, juce::jmax (0, w - 60), 25);
    currentTimeButton.setBounds (5, 55, 20, 25);
    totalTimeButton.setBounds (w - 25, 55, 20, 25);
}

// At width 400 the bar spans 100 to 310 and the combined time 315 to 365, both below the file
// name.
void KVPlayerTrackBar::layoutCompact()
{
    const int w = getWidth(), y = (getHeight() - 20) / 2;
    prevButton.setBounds (10, y, 20, 20);
    playButton.setBounds (40, y, 20, 20);
    nextButton.setBounds (70, y, 20, 20);
    fileNameLabel.setBounds (100, 7, juce::jmax (0, w - 100), 15);
    currentTimeButton.setBounds (w - 85, 22, 50, 25);
    progressBar.setBounds (100, 22, juce::jmax (0, w - 190), 25);
}

void KVPlayerTrackBar::resized()
{
    if (fullLayout)
        layoutTall();
    else
        layoutCompact();

    // Copied after the layout has placed the play button, so that swapping the three in
    // showState() moves nothing.
    pauseButton.setBounds (playButton.getBounds());
    loadingIndicator->setBounds (playButton.getBounds());
    progressBar.setEnabled (lengthSeconds != 0);
}
