#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    How a panel writes one of its effect's parameters: through the parameter object the host
    sees, so that the host hears of the gesture and of every value. Values are the host's
    normalised ones.
*/
namespace HostParameterWriter
{
    juce::AudioProcessorParameter* find (juce::AudioProcessor& processor, int index);

    void beginGesture (juce::AudioProcessor& processor, int index);
    void endGesture (juce::AudioProcessor& processor, int index);

    /** Sets the parameter and tells the host and the processor's listeners. */
    void setNotifyingHost (juce::AudioProcessor& processor, int index, float normalisedValue);
}
