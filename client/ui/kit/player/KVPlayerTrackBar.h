#pragma once

#include "client/ui/kit/KVButtonedProgressBar.h"
#include "client/ui/kit/LoadingAnimating.h"
#include "client/ui/kit/buttons/KVTextIconButton.h"

/** A time in whole seconds as the player writes it: "42", "1:05", "1:15:00". `layout` records
    the parts written (1 seconds, 2 minutes, 3 hours); with `keepLayout` it is only read, so a
    position is written in its length's layout ("0:09" against "1:05"). */
juce::String valueToString_secsec (long seconds, unsigned char& layout, bool keepLayout);

/**
    The preview player's transport bar: previous, play or pause, next, the played item's name,
    a seek bar and the times. It follows the player through the player's listener calls
    (played, stopped, paused, goToPlay, progressChanged) and drives it through its Transport.
    The tall layout shows both times beside the seek bar; the compact one a single row with
    "position/length".
*/
class KVPlayerTrackBar : public juce::Component,
                         public juce::Button::Listener,
                         public juce::KeyListener
{
public:
    /** What the bar asks of the player and the alert sounds. */
    class Transport
    {
    public:
        virtual ~Transport() = default;
        virtual void resume() = 0;
        virtual void pause() = 0;
        virtual void playNext() = 0;
        virtual void playPrevious() = 0;
        virtual void stop() = 0;
        /** The player's gain (0 .. 2) and the alert sounds' volume (0 .. 100). */
        virtual void setGain (float gain) = 0;
        virtual void setAlertVolume (double volume) = 0;
    };

    /** `transport` is not owned and may be null (the bar then only shows what it is told). */
    KVPlayerTrackBar (bool fullLayout, Transport* transport = nullptr);
    ~KVPlayerTrackBar() override;

    void setProgress (double positionSeconds, double lengthSeconds, double loadedFraction);
    void setVolume (double volume, bool moveBar);
    void addKVButtonedProgressBarListener (KVButtonedProgressBar::Listener*);

    // The player's listener calls, on the message thread.
    void played();
    void stopped();
    void paused();
    void goToPlay (juce::String name);
    void progressChanged (double position, double length, double loaded);

    void buttonClicked (juce::Button*) override;
    bool keyPressed (const juce::KeyPress&, juce::Component* originator) override;
    using juce::Component::keyPressed;
    void paint (juce::Graphics&) override;
    void resized() override;

    KVButtonedProgressBar& getSeekBar()        { return progressBar; }
    KVTextIconButton& getCurrentTime()          { return currentTimeButton; }
    KVTextIconButton& getTotalTime()            { return totalTimeButton; }
    juce::Label& getFileNameLabel()             { return fileNameLabel; }
    juce::ImageButton& getPlayButton()          { return playButton; }
    juce::ImageButton& getPauseButton()         { return pauseButton; }
    juce::ImageButton& getNextButton()          { return nextButton; }
    juce::ImageButton& getPrevButton()          { return prevButton; }
    LoadingAnimating& getLoadingIndicator()     { return *loadingIndicator; }

    /** The bar's background. */
    static const juce::Colour GRAY_COLOUR;

private:
    void showState (bool play, bool pause, bool loading);
    void layoutTall();
    void layoutCompact();

    bool fullLayout;
    Transport* transport;
    juce::ImageButton playButton { "playImageButton" }, pauseButton { "pauseImageButton" };
    juce::ImageButton nextButton { "nextImageButton" }, prevButton { "prevImageButton" };
    juce::Label fileNameLabel { "fileNameLabel" };
    KVTextIconButton currentTimeButton { "timeCurrentTextIconButton", {}, "0:00", false };
    KVTextIconButton totalTimeButton { "timeTotalTextIconButton", {}, "0:00", false };
    KVButtonedProgressBar progressBar { 100.0, 1 };
    juce::ReferenceCountedObjectPtr<LoadingAnimating> loadingIndicator;
    int lengthSeconds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVPlayerTrackBar)
};
