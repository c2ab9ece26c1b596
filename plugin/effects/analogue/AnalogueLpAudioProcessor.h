#pragma once

#include "plugin/effects/PlainEffectProcessor.h"
#include "plugin/dsp/AnalogueFilter.h"

#include <memory>

/**
    The built-in effect "Analogue Filter": one AnalogueFilter with a state per channel, low-pass
    or high-pass, with resonance, saturation and an output gain.

    Its own parameter operations, its saved state and its panel give the gain in decibels
    (-96 to 12); the host sees that parameter normalised to 0..1 over the same range, like the
    others. Parameter changes reach the filter at the start of the next block and glide there
    over 10 ms.
*/
class AnalogueLpAudioProcessor : public PlainEffectProcessor
{
public:
    enum Parameters
    {
        frequencyParam = 0,
        resonanceParam,
        saturationParam,
        gainParam,
        modeParam,
        numParams
    };

    static constexpr juce::Range<double> FILTER_GAIN_RANGE { -96.0, 12.0 };

    explicit AnalogueLpAudioProcessor (int numChannels = 2);
    ~AnalogueLpAudioProcessor() override;

    static juce::PluginDescription getPluginDescription();

    /** The effect's own panel. */
    juce::AudioProcessorEditor* createEditor() override;

    const juce::String getName() const override { return "Analogue Filter"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool skipBlock (int numSamples) override;
    void wakeFromSkip() override;
    using PlainEffectProcessor::processBlock;

    juce::String getTextForValue (int index, float value) const override;

    /** The cut-off in Hz of a normalised Frequency: 20 Hz to 20 kHz, logarithmic. */
    static float frequencyToHz (float normalised) noexcept;

    int getNumFilterChannels() const noexcept           { return numChannels; }
    const AnalogueFilter& getFilter() const noexcept    { return filter; }

private:
    void updateFilterParameters() noexcept;

    const int numChannels;
    int rampLength = 0;
    AnalogueFilter filter;
    std::unique_ptr<AnalogueFilter::State[]> states;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalogueLpAudioProcessor)
};
