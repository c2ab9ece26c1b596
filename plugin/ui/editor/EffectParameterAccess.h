#pragma once

// The effect knobs address an effect's parameters by index, in the effect's own units: the
// built-in effects keep the framework's index interface for that, and hosted plug-ins answer
// it through the framework's mapping onto their parameter objects.

#include <juce_audio_processors/juce_audio_processors.h>

namespace EffectParameterAccess
{
    int count (juce::AudioProcessor&);
    juce::String name (juce::AudioProcessor&, int index);
    float value (juce::AudioProcessor&, int index);
    void setValue (juce::AudioProcessor&, int index, float value);
    int numSteps (juce::AudioProcessor&, int index);
    juce::String text (juce::AudioProcessor&, int index);      // the value as the effect shows it
}
