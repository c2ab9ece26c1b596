#pragma once

// The spinning indicator of a row whose file is being added or downloaded: the activity image
// at 14 x 14, turned a tenth of a turn per frame.

#include <juce_gui_extra/juce_gui_extra.h>

class AnimatedComponent : public juce::AnimatedAppComponent
{
public:
    AnimatedComponent();

    void update() override;
    void paint (juce::Graphics&) override;
    float getPhase() const noexcept         { return phase; }

private:
    juce::Image image;
    float phase = 0.0f;
};
