#pragma once

#include "plugin/effects/PlainEffectProcessor.h"

/**
    The built-in effect "Pitch Shifter": transposes its input by up to an octave either way in
    semitone steps plus a fine offset (the kit's effect calls, ZtxFx.h) and mixes the result with
    the dry signal, which runs through a delay line of the shifter's latency so both stay
    aligned.

    The latency is reported to the host while a shifter exists (from prepareToPlay to
    releaseResources) and is 0 otherwise; without a shifter audio passes untouched. Blocks are
    processed in pieces of the prepared block size, so nothing is allocated while playing.
*/
class PitchShifterAudioProcessor : public PlainEffectProcessor
{
public:
    enum Parameters
    {
        semitoneParam = 0,
        centParam,
        mixParam,
        numParams
    };

    explicit PitchShifterAudioProcessor (int numChannels = 2);
    ~PitchShifterAudioProcessor() override;

    static juce::PluginDescription getPluginDescription();

    /** The effect's own panel. */
    juce::AudioProcessorEditor* createEditor() override;

    const juce::String getName() const override { return "Pitch Shifter"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using PlainEffectProcessor::processBlock;

    /** "-7 Semitones", "12 Cent", "50 %". */
    juce::String getTextForValue (int index, float value) const override;

    /** Output over input frequency for the stored semitone and cent settings (0..1 each):
        2^((s - 0.5) * 2 + (c - 0.5) * 0.2). */
    static double getPitchFactor (float semitone, float cent) noexcept;

    bool hasShifter() const noexcept        { return shifter != nullptr; }

private:
    const int numChannels;
    void* shifter = nullptr;
    juce::AudioBuffer<float> dryDelay;      // channel count x latency
    int dryDelayPosition = 0;
    juce::AudioBuffer<float> dry;           // one piece of the dry signal
    juce::AudioBuffer<float> silence;       // stands in for channels a buffer lacks

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchShifterAudioProcessor)
};
