#pragma once

#include "plugin/effects/BuiltInEffect.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/**
    The built-in effect "Hybrid Reverb": the convolution reverb and the algorithmic reverb in
    series (either order) or in parallel, each with a bypass, followed by the parametric EQ
    unless the EQ tree's "bypass" property is set. The three stages' parameters appear as one
    flat list (the convolution reverb's first, then the reverb's, then the EQ's), and one
    value tree saves all their states.

    Threads: processBlock on the audio thread reads the routing and the bypass flags (atomics)
    that the editor writes on the message thread; a change takes effect at the next block.
*/
class HybridReverbProcessor : public BuiltInEffect,
                              private juce::AudioProcessorListener,
                              private juce::ValueTree::Listener
{
public:
    enum Stage { convolutionStage = 0, reverbStage, eqStage, numStages };
    enum Routing { convolutionThenReverb = 0, reverbThenConvolution, parallel };

    /** A stage parameter: the stage's index and the parameter's index within it. */
    struct ProcMethodInfo
    {
        int stage = -1;
        int index = -1;
        bool operator== (const ProcMethodInfo& o) const { return stage == o.stage && index == o.index; }
    };

    static const juce::Identifier eqTreeType;

    HybridReverbProcessor();
    ~HybridReverbProcessor() override;

    static juce::PluginDescription getPluginDescription();

    /** The effect's own panel. */
    juce::AudioProcessorEditor* createEditor() override;
    void fillInPluginDescription (juce::PluginDescription& d) const override { d = getPluginDescription(); }
    const juce::String getName() const override { return "Hybrid Reverb"; }

    //==============================================================================
    ProcMethodInfo getProcInfoForMetaIndex (int meta) const;
    int getMetaIndexForProcInfo (ProcMethodInfo info) const;

    int getNumParameters() override;
    const juce::String getParameterName (int meta) override;
    /** Out-of-range indexes give 0 / an empty text and are ignored when set. */
    float getParameter (int meta) override;
    void setParameter (int meta, float value) override;
    const juce::String getParameterText (int meta) override;

    juce::AudioProcessor* getStage (int stage) const;
    int getRouting() const noexcept                   { return routing.load(); }
    void setRouting (int newRouting) noexcept         { routing = newRouting; }
    bool getBypass (int stage) const noexcept;
    void setBypass (int stage, bool shouldBypass) noexcept;
    juce::ValueTree& getEQTree() noexcept             { return eqTree; }
    const juce::String& getReverbPresetName() const   { return reverbPresetName; }
    void setReverbPresetName (const juce::String& n)  { reverbPresetName = n; }

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    int getNumPrograms() override                                   { return 1; }

private:
    class StageParameter;

    void audioProcessorParameterChanged (juce::AudioProcessor* stage, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeRedirected (juce::ValueTree&) override;
    void processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    juce::AudioBuffer<float> scratch;
    std::atomic<int> routing { convolutionThenReverb };
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> stages;
    std::vector<int> parameterCounts;
    juce::ValueTree eqTree;
    std::atomic<bool> eqBypassed { false };
    std::array<std::atomic<bool>, numStages> bypass {};
    juce::String reverbPresetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HybridReverbProcessor)
};
