#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PlainEffectProcessor;

/**
    The host's view of one parameter of a plain built-in effect: a value normalised to 0..1 that
    reads and writes the effect's own parameter through its conversion (most parameters are
    0..1 already; the analogue filter's gain in decibels and the selectors are not).
*/
class PlainEffectParameter : public juce::HostedAudioProcessorParameter
{
public:
    PlainEffectParameter (PlainEffectProcessor& owner, int index);

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override                 { return {}; }
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    juce::String getParameterID() const override;

private:
    PlainEffectProcessor& owner;
    const int index;

    JUCE_DECLARE_NON_COPYABLE (PlainEffectParameter)
};
