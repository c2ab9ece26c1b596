#pragma once

// Counts each time a component is drawn, together with its children, and draws it unchanged:
// set as the component's effect (juce::Component::setComponentEffect), it sees every paint of
// the component, whichever of its children asked for it. Setting it repaints the component once.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvtest
{
    struct CountedPaints : public juce::ImageEffectFilter
    {
        void applyEffect (juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha) override
        {
            ++count;
            g.setOpacity (alpha);
            g.drawImage (image, juce::Rectangle<float> ((float) image.getWidth() / scaleFactor, (float) image.getHeight() / scaleFactor));
        }

        int count = 0;
    };
}
