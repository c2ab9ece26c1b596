#pragma once

#include "plugin/dsp/TempoSync.h"
#include "plugin/effects/convolution/BackgroundIRManager.h"
#include "plugin/effects/convolution/ConvolutionReverbStateManager.h"
#include "plugin/effects/convolution/FilteredParam.h"
#include "plugin/effects/convolution/IRPreset.h"
#include "plugin/effects/convolution/PreDelayLine.h"
#include "plugin/effects/convolution/ZeroDelayConvolution.h"
#include "platform/KVFilterDesigns.h"
#include "plugin/effects/BuiltInEffect.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

/**
    The built-in effect "Convolution Reverb": the input, gained and pre-delayed, convolved with
    an impulse response from a WAV file or an ".irp" preset, mixed with the dry signal, then
    output gain and fourth-order Butterworth low and high cuts. Preparing the response (crop,
    reverse, envelope, resampling) happens in the background; the engine swaps the result in
    while the audio goes on.

    Threads: the editor's operations, preset changes and the hand-backs of background jobs run
    on the message thread; processBlock on the audio thread. Cut-off changes from any thread
    only raise a flag: the audio thread moves the filters.
*/
class ConvolutionReverbProcessor : public BuiltInEffect,
                                   public juce::AudioProcessorValueTreeState::Listener,
                                   public DSP::TempoSync
{
public:
    static constexpr float wetLevel = 0.173f;
    static constexpr int gainChunk = 50;

    ConvolutionReverbProcessor();
    ~ConvolutionReverbProcessor() override;

    static juce::PluginDescription getPluginDescription();

    /** The effect's own panel. */
    juce::AudioProcessorEditor* createEditor() override;
    void fillInPluginDescription (juce::PluginDescription& description) const override { description = getPluginDescription(); }

    const juce::String getName() const override { return "Convolution Reverb"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlock;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // The editor's operations (message thread).
    bool loadIR (const juce::String& path);
    void reverseIR (bool shouldBeReversed);
    void setStartPoint (float start);
    void setEndPoint (float end);
    void updateEnvelope (const juce::Array<juce::Point<float>>& points);
    bool getIRisReversed() const                    { return currentPreset->isReversed(); }
    std::pair<float, float> getEndPoints() const    { return { currentPreset->getStartPoint(), currentPreset->getEndPoint() }; }
    const juce::File& getCurrentPresetFile() const  { return currentPresetFile; }
    const juce::Array<juce::File>& getKnownFiles() const { return knownFiles; }

    void createNewPreset();
    /** Saves into the preset folder as name + ".irp"; false for a name that is not a plain
        file name, a preset without IR, or a failed write. */
    bool saveCurrentPreset (const juce::String& name);
    bool saveCurrentPreset (const juce::File& file);
    bool loadPreset (const juce::File& file);
    void updateKnownFiles();

    /** Takes ownership of the preset and makes it current; renders or resamples it. */
    void setCurrentPreset (IRPreset* preset, const juce::File& file);
    const IRPreset& getCurrentPreset() const        { return *currentPreset; }

    void renderIRAndLoadIntoConvolver();

    /** The folder of the ".irp" presets, created when missing. */
    static juce::File getPresetDirectory();

    //==============================================================================
    // For the background jobs.
    std::weak_ptr<ZeroDelayConvolution> getEngine() const { return convolution; }
    ZeroDelayConvolution* getConvolution() const noexcept { return convolution.get(); }
    const PreDelayLine* getPreDelay() const noexcept     { return preDelay.get(); }
    const Dsp::SmoothedFilterDesign* getHighCutFilter() const noexcept { return lowPassFilter.get(); }
    const Dsp::SmoothedFilterDesign* getLowCutFilter() const noexcept  { return highPassFilter.get(); }
    BackgroundIRManager& getBackgroundIRManager()       { return *backgroundIRManager; }

    /** The preset generation: bumped by every new preset or preset request. */
    uint64_t getPresetGeneration() const noexcept        { return presetGeneration.load(); }
    uint64_t newPresetGeneration() noexcept              { return ++presetGeneration; }
    uint64_t newRenderGeneration() noexcept              { return ++renderGeneration; }

    ConvolutionReverbStateManager& getStateManager()     { return *stateManager; }

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // One program, channels named by their numbers.
    int getNumPrograms() override                                   { return 1; }
    const juce::String getInputChannelName (int index) const override  { return juce::String (index + 1); }
    const juce::String getOutputChannelName (int index) const override { return juce::String (index + 1); }

protected:
    void tempoChanged (double bpm) override;

private:
    void updatePreDelay (const juce::AudioPlayHead::PositionInfo& position);
    void processPiece (juce::AudioBuffer<float>& buffer, int start, int n, bool antiVerb);
    void updateCutFilters();

    std::unique_ptr<ConvolutionReverbStateManager> stateManager;
    juce::AudioBuffer<float> wetBuffer;
    std::shared_ptr<ZeroDelayConvolution> convolution;
    std::unique_ptr<IRPreset> currentPreset;
    juce::File currentPresetFile;
    juce::Array<juce::File> knownFiles;
    DSP::FilteredParam filteredParams[ConvolutionReverbStateManager::numParameters];
    std::unique_ptr<Dsp::SmoothedFilterDesign> lowPassFilter, highPassFilter;
    std::unique_ptr<PreDelayLine> preDelay;
    std::atomic<bool> preDelayNeedsUpdate { false };
    std::atomic<bool> cutsNeedUpdate { false };
    float appliedHiCut = 0.0f, appliedLowCut = 0.0f;                // audio thread's own
    std::array<float, 4> appliedPreDelaySettings {};
    std::atomic<uint64_t> presetGeneration { 0 }, renderGeneration { 0 };
    std::unique_ptr<BackgroundIRManager> backgroundIRManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConvolutionReverbProcessor)
};
