#pragma once

// The left part of the preset browser's player bar: play and pause buttons, an activity
// indicator while a preview loads, and the preview's name. It follows the preview player and
// shows or hides the player bar (its parent) as previews start and stop. The seek bar "PB"
// belongs to it without being shown.

#include "plugin/presets/ui/player/AudioPlayManager.h"
#include "plugin/presets/ui/player/KVButtonedProgressBar.h"
#include "plugin/presets/ui/widgets/LoadingAnimating.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KVPlayerTrackBar : public juce::Component,
                         public juce::Button::Listener,
                         public juce::ActionBroadcaster,
                         public AudioPlayManager::Listener,
                         public juce::KeyListener
{
public:
    explicit KVPlayerTrackBar (bool layoutFlag);
    ~KVPlayerTrackBar() override;

    /** 0..100; 50 is unity gain, 100 doubles. */
    void setVolume (double volume, bool moveBar);
    void setProgress (double position, double length, double downloaded);

    void buttonClicked (juce::Button*) override;
    void played() override;
    void stopped() override;
    void paused() override;
    void goToPlay (juce::String name) override;
    void progressChanged (double position, double length, double downloaded) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override  { return false; }

    void resized() override;

    juce::ImageButton& getPlayButton() noexcept         { return playImageButton; }
    juce::ImageButton& getPauseButton() noexcept        { return pauseImageButton; }
    juce::Label& getFileNameLabel() noexcept            { return fileNameLabel; }
    LoadingAnimating& getIndicator() noexcept           { return indicator; }
    KVButtonedProgressBar& getProgressBar() noexcept    { return progressBar; }
    int getLengthSeconds() const noexcept               { return lengthSeconds; }

private:
    void showParent (bool show);

    juce::ImageButton playImageButton { "playImageButton" }, pauseImageButton { "pauseImageButton" };
    juce::Label fileNameLabel { "fileNameLabel", "file name.wav" };
    KVButtonedProgressBar progressBar { 100.0, true };
    LoadingAnimating indicator;
    int lengthSeconds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVPlayerTrackBar)
};
