#pragma once

#include "plugin/effects/PlainEffectProcessor.h"
#include "plugin/effects/TarvoVerb.h"

#include <memory>

/**
    The built-in algorithmic reverb: seven normalised parameters driving a DSP::TarvoVerb. The
    hybrid reverb holds one of these as its parametric stage.
*/
class ReverbAudioProcessor : public PlainEffectProcessor
{
public:
    enum Parameters
    {
        lowDecayParam = 0,
        highDecayParam,
        sizeParam,
        preDelayParam,
        widthParam,
        feedbackParam,
        mixParam,
        numParams
    };

    ReverbAudioProcessor();
    ~ReverbAudioProcessor() override;

    static juce::PluginDescription getPluginDescription();

    /** The effect's own panel. */
    juce::AudioProcessorEditor* createEditor() override;

    const juce::String getName() const override { return "Reverb"; }

    const juce::String getInputChannelName (int index) const override  { return juce::String (index + 1); }
    const juce::String getOutputChannelName (int index) const override { return juce::String (index + 1); }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool skipBlock (int numSamples) override;
    void wakeFromSkip() override;
    /** The longest pre-delay with room for the lines before the tail. */
    double getMemorySeconds() const override                    { return 0.25; }
    using PlainEffectProcessor::processBlock;

    /** The reverb, present between prepareToPlay and releaseResources. */
    const DSP::TarvoVerb* getReverb() const noexcept { return reverb.get(); }

private:
    void applyChangedParameters();
    void applyParameter (int index);

    std::unique_ptr<DSP::TarvoVerb> reverb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbAudioProcessor)
};
