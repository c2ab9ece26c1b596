#pragma once

// The two renderers of the render process: a saved effect chain through the effects-chain
// host, and one preset of a sampler instrument. Both load on the message thread and hold the
// render thread back until their processor's effect graph says it is ready, which the graph
// decides on the message thread (polled every 100 ms, for at most about ten seconds).

#include "plugin/host/KorvanthellAudioProcessor.h"
#include "plugin/virorov/processor/VirorovAudioProcessor.h"
#include "render/process/AudioProcessorRenderer.h"

#include <atomic>

/** The readiness wait both renderers share. */
class GraphReadyRenderer : public AudioProcessorRenderer,
                           private juce::Timer
{
public:
    using AudioProcessorRenderer::AudioProcessorRenderer;
    ~GraphReadyRenderer() override;

    bool isReady() const noexcept                   { return ready.load(); }

protected:
    /** Message thread: whether the processor's effect graph can process. */
    virtual bool isGraphReady() const = 0;

    /** Called by loadProcessorState once the preset is in: starts the readiness checks. */
    void startReadinessChecks()                     { startTimer (100); }

    bool preProcessAudio (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

private:
    void timerCallback() override;

    std::atomic<bool> ready { false };
};

/** A channel preset (graph file) through an effects-chain host built without previews. */
class PluginHostRenderer : public GraphReadyRenderer
{
public:
    explicit PluginHostRenderer (const juce::File& graphFile);
    ~PluginHostRenderer() override;

    KorvanthellAudioProcessor& getHost() noexcept   { return host; }

protected:
    bool loadProcessorState() override;
    bool isGraphReady() const override              { return host.filterGraphIsReadyForProcessing(); }

private:
    KorvanthellAudioProcessor host { false };
    const juce::File presetFile;
};

/** One preset of an instrument file through a sampler built without previews. */
class VirorovRenderer : public GraphReadyRenderer
{
public:
    VirorovRenderer (const juce::File& soundFile, const juce::String& presetName);
    ~VirorovRenderer() override;

    KVVirorov::VirorovAudioProcessor& getSampler() noexcept  { return sampler; }

protected:
    bool loadProcessorState() override;
    bool isGraphReady() const override              { return sampler.fxGraphIsReadyForProcessing(); }

private:
    KVVirorov::VirorovAudioProcessor sampler { false };
    const juce::File soundFile;
    const juce::String presetName;
};
