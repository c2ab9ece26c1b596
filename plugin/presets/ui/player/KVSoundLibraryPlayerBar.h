#pragma once

// The player bar at the bottom of the preset browser: the track bar (play, pause, the
// preview's name), a volume button that opens a vertical volume slider in a call-out, and a
// close button. Hidden until the player reports a preview.

#include "plugin/presets/ui/player/KVPlayerTrackBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KVSoundLibraryPlayerBar : public juce::Component,
                                public juce::Button::Listener,
                                public juce::Slider::Listener,
                                public KVButtonedProgressBar::Listener
{
public:
    KVSoundLibraryPlayerBar (juce::Colour background, bool layoutFlag);
    ~KVSoundLibraryPlayerBar() override;

    void buttonClicked (juce::Button*) override;
    void progressHasChanged (KVButtonedProgressBar*) override;
    void sliderValueChanged (juce::Slider*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    double getVolume() const noexcept                   { return volume; }
    KVPlayerTrackBar& getTrackBar() noexcept            { return trackBar; }
    juce::ImageButton& getVolumeButton() noexcept       { return volumeButton; }
    juce::ImageButton& getCloseButton() noexcept        { return closeButton; }
    juce::CallOutBox* getVolumeCallOut() const          { return callOut.getComponent(); }

private:
    void openVolumeCallOut();

    juce::Colour background;
    double volume = 15.0;
    KVPlayerTrackBar trackBar;
    juce::ImageButton volumeButton { "volumeButton" }, closeButton { "closeButton" };
    juce::Component::SafePointer<juce::CallOutBox> callOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSoundLibraryPlayerBar)
};
