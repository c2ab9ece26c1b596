#pragma once

#include "plugin/effects/PlainEffectProcessor.h"
#include "plugin/dsp/Delay.h"

#include <memory>

/**
    The built-in stereo delay: the delay line of the DSP units with eight parameters, delay
    times free (up to 2.7 s) or synced to note values of the host's tempo and time signature.

    The tempo and the beats per bar come from the host's play head at the start of every block
    (120 beats per minute and four beats when the host reports none); a change of either moves
    a synced delay to the new time with the delay line's usual glide.
*/
class DelayAudioProcessor : public PlainEffectProcessor
{
public:
    enum Parameters
    {
        mixParam = 0,
        delayParam,
        feedbackParam,
        saturationParam,
        lowCutParam,
        highCutParam,
        tempoSyncParam,
        syncTypeParam,
        numParams
    };

    /** The channel count sets the initial buses (the play configuration the host gives later
        decides what is processed); the second argument is not used. */
    DelayAudioProcessor (int numChannels = 2, float unused = 1.0f);
    ~DelayAudioProcessor() override;

    static juce::PluginDescription getPluginDescription();

    /** The effect's own panel. */
    juce::AudioProcessorEditor* createEditor() override;

    const juce::String getName() const override { return "Delay"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool skipBlock (int numSamples) override;
    void wakeFromSkip() override;
    double getMemorySeconds() const override;
    using PlainEffectProcessor::processBlock;

    juce::String getTextForValue (int index, float value) const override;

    /** The delay time in milliseconds the given settings ask for at a tempo and a number of
        beats per bar. */
    static double getDelayTime_mS (float delay, bool synced, float syncType, double bpm, int beatsPerBar);

    /** The longest delay time in milliseconds the delay line holds at a sample rate; a synced
        time (a long note at a slow tempo) is cut to it. */
    static double getLongestDelayTime_mS (double sampleRate);

    /** The beats of a synced Delay setting: beats per bar times the note value in bars
        (1 to 1/32 bar, dotted or triplet by the sync type); never 0 or less. */
    static double getSyncedBeats (float delay, float syncType, int beatsPerBar);

    /** The delay line, present between prepareToPlay and releaseResources (for the panel and
        the tests; the audio thread owns its state). */
    const DSP::Delay* getDelayLine() const noexcept { return delay.get(); }

private:
    /** The start of every block: the host's tempo and the parameters changed since the last
        one reach the delay line. */
    void applyChanges();
    void readPlayHead() noexcept;
    void applyParameter (int index);
    void applyDelayTime();
    float cutoffFor (float normalised) const noexcept;

    std::unique_ptr<DSP::Delay> delay;
    double sampleRate = 44100.0;
    double hostTempo = 120.0;
    int beatsPerBar = 4;
    int appliedBeatsPerBar = 4;
    bool snapDelayTimeOnNextBlock = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayAudioProcessor)
};
