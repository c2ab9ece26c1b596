#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/**
    The convolution reverb's parameters: a value-tree state of type "ConvolutionReverbState"
    (no undo) and the parameter identifiers in index order.
*/
class ConvolutionReverbStateManager : public juce::AudioProcessorValueTreeState
{
public:
    enum Parameters
    {
        inputGain = 0, outputGain, wetDryMix, lowCut, hiCut, preDelayTime, antiVerbMode,
        preDelayTempoSync, preDelayDotted, preDelayTriplet, numParameters
    };

    static const juce::Identifier stateType;

    explicit ConvolutionReverbStateManager (juce::AudioProcessor& processor);

    /** The parameter's value in its own units. Any thread, the audio thread included. */
    float getParamVal (int index) const noexcept;
    /** The parameter's value normalised to 0..1. Any thread. */
    float getParamValNorm (int index) const noexcept;
    void addParamListener (int index, Listener* listener);
    void removeParamListener (int index, Listener* listener);

    const juce::StringArray& getParameterIds() const noexcept { return ids; }

    /** The state tree with every parameter's current value. */
    juce::ValueTree copyCurrentState();

private:
    juce::StringArray ids;
    juce::RangedAudioParameter* parameters[numParameters] {};

};
