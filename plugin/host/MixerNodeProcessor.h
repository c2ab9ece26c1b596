#pragma once

// A slot node of the effect-chain graph: the hosted plug-in wrapped with the node's mixer.
// The framework's audio graph keeps its node internals to itself, so the gain, pan and meters
// of a node live in this processor, which the graph holds in place of the plug-in.
//
// Bypass: suspend the wrapped plug-in (suspendWrapped), not this processor. A suspended node
// passes its block through unchanged and keeps its meters; the framework graph would silence
// a suspended node processor instead. A block that arrives while the plug-in's callback lock
// is held elsewhere (its state being saved or loaded) passes through unchanged as well: the
// audio thread never waits for that lock.
//
// Editors, parameters and descriptions belong to the wrapped plug-in: reach it with
// getWrappedProcessor() (or getPluginProcessor() on any node's processor).

#include "plugin/effects/BuiltInEffect.h"
#include "plugin/host/NodeMixer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class MixerNodeProcessor : public juce::AudioProcessor
{
public:
    MixerNodeProcessor (std::unique_ptr<juce::AudioProcessor> plugin, bool mixerEnabled);
    ~MixerNodeProcessor() override;

    /** Adds the processor to the graph as node nodeId (0 takes the next free id; an existing
        node with that id is replaced). Plug-ins are wrapped, with gain, pan and meters when
        withMixer is set; the graph's own input and output processors are added as they are.
        Returns null when the graph refuses the node. */
    static juce::AudioProcessorGraph::Node::Ptr addNode (juce::AudioProcessorGraph& graph,
                                                         std::unique_ptr<juce::AudioProcessor> processor,
                                                         juce::AudioProcessorGraph::NodeID nodeId,
                                                         bool withMixer);

    /** The node's wrapper, or null for a node that holds no wrapper. */
    static MixerNodeProcessor* forNode (const juce::AudioProcessorGraph::Node* node);

    /** The plug-in behind a node processor (the processor itself when it is not wrapped). */
    static juce::AudioProcessor* getPluginProcessor (juce::AudioProcessor* nodeProcessor);

    juce::AudioProcessor& getWrappedProcessor() const noexcept { return *plugin; }
    NodeMixer& getMixer() noexcept                              { return mixer; }
    bool isMixerEnabled() const noexcept                        { return mixerEnabled; }

    void suspendWrapped (bool shouldBeSuspended)                { plugin->suspendProcessing (shouldBeSuspended); }

    /** Set while the node's output goes nowhere (its chain is bypassed as a whole). A built-in
        effect is then run on the silence the graph hands it only while its tails still sound
        (until its output has stayed silent for as long as a sound can stay inside it); after
        that it is not run: its controls and modulators move on as silence would move them, and
        when the node is used again its memories start silent, where the silence has left them.
        Other plug-ins are run as before. Any thread. */
    void setUnused (bool shouldBeUnused) noexcept               { unused.store (shouldBeUnused, std::memory_order_relaxed); }
    bool isUnused() const noexcept                              { return unused.load (std::memory_order_relaxed); }
    bool isWrappedSuspended() const noexcept                    { return plugin->isSuspended(); }

    /** Any thread: the node's meter for the key "mtrCH0" or "mtrCH1" (0 for other keys). */
    double getMeterValue (const juce::Identifier& key) const noexcept;

    //==============================================================================
    const juce::String getName() const override                { return plugin->getName(); }
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override                            { plugin->releaseResources(); }
    void reset() override                                       { plugin->reset(); }
    void setNonRealtime (bool isNonRealtime) noexcept override;
    void setPlayHead (juce::AudioPlayHead* playHead) override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;
    using AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override                { return plugin->getTailLengthSeconds(); }
    bool acceptsMidi() const override                           { return plugin->acceptsMidi(); }
    bool producesMidi() const override                          { return plugin->producesMidi(); }
    bool isMidiEffect() const override                          { return plugin->isMidiEffect(); }

    bool hasEditor() const override                             { return false; }
    juce::AudioProcessorEditor* createEditor() override         { return nullptr; }

    int getNumPrograms() override                               { return plugin->getNumPrograms(); }
    int getCurrentProgram() override                            { return plugin->getCurrentProgram(); }
    void setCurrentProgram (int index) override                 { plugin->setCurrentProgram (index); }
    const juce::String getProgramName (int index) override      { return plugin->getProgramName (index); }
    void changeProgramName (int index, const juce::String& name) override { plugin->changeProgramName (index, name); }

    void getStateInformation (juce::MemoryBlock& data) override { plugin->getStateInformation (data); }
    void setStateInformation (const void* data, int size) override { plugin->setStateInformation (data, size); }

protected:
    bool canApplyBusesLayout (const BusesLayout& layouts) const override;
    bool applyBusLayouts (const BusesLayout& layouts) override;

private:
    static BusesProperties mirrorBuses (const juce::AudioProcessor& plugin);
    void passThrough (juce::AudioBuffer<float>& buffer) const;

    std::unique_ptr<juce::AudioProcessor> plugin;
    BuiltInEffect* const builtIn;           // the plug-in when it is a built-in effect
    std::atomic<bool> unused { false };
    bool skipping = false;                  // audio thread: the last block was skipped
    int64_t quietSamples = 0;               // audio thread: how long the unused node's output has been silent
    double sampleRate = 44100.0;
    const bool mixerEnabled;
    NodeMixer mixer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MixerNodeProcessor)
};
