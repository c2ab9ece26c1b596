#pragma once

#include "client/library/AudioPlayManager.h"
#include "client/ui/kit/KVButtonedProgressBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KVPlayerTrackBar;

/**
    The preview player bar of the sound library: the track bar that follows and drives the
    preview player, and, in the full layout, a speaker button that opens a vertical volume bar
    in a call-out. The status-bar popup holds the compact layout, without the speaker button.
*/
class KVSoundLibraryPlayerBar : public juce::Component,
                                public juce::Button::Listener,
                                public juce::Slider::Listener,
                                public KVButtonedProgressBar::Listener
{
public:
    /** `reduced`: the compact layout of the status-bar popup. */
    explicit KVSoundLibraryPlayerBar (bool reduced);
    ~KVSoundLibraryPlayerBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void progressHasChanged (KVButtonedProgressBar*) override;
    void sliderValueChanged (juce::Slider*) override;

    double getVolume() const                    { return volume; }
    KVPlayerTrackBar& getTrackBar()             { return *trackBar; }
    juce::ImageButton& getVolumeButton()        { return *volumeButton; }

private:
    class PlayerLink;

    double volume = 15.0;
    std::unique_ptr<PlayerLink> link;
    std::unique_ptr<KVPlayerTrackBar> trackBar;
    std::unique_ptr<juce::ImageButton> volumeButton;
    bool reducedVersion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSoundLibraryPlayerBar)
};
