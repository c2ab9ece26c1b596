#pragma once

#include "client/ui/kit/KVButtonedProgressBar.h"
#include "client/ui/kit/skins/KVSliderLookAndFeel.h"

/**
    The preview volume control: a vertical slider from 0 to 100 in steps of 5 (the form the
    client uses, in a call-out over the volume button), or a horizontal strip between a mute
    and a full-volume icon.
*/
class KVVolumeBar : public juce::Component
{
public:
    KVVolumeBar();
    ~KVVolumeBar() override;

    void addListener (juce::Slider::Listener*);
    void setVolume (double, juce::NotificationType);
    void setVertical (bool);

    juce::Slider& getSlider() { return *slider; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool vertical = false;
    juce::Image muteIcon, fullIcon;
    KVSliderLookAndFeel sliderLook;
    std::unique_ptr<juce::Slider> slider;
    KVButtonedProgressBar horizontalBar { 100.0, 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVVolumeBar)
};
