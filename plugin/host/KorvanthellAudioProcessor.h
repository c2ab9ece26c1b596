#pragma once

// The effects-chain host as an audio processor: an effect chain of built-in effects and other
// plug-ins (a FilterGraph on an "fxChain" tree) with the parameters of all hosted plug-ins laid
// out as one flat list of 1000 host parameters, saved as "<name>-Settings" around the chain's
// FILTERGRAPH document. It owns the host-side settings: it attaches the settings file to the
// plug-in manager, fills the scanners' skip list, and deletes the plug-in manager when it goes.
//
// Parameter mapping: node ids 1 .. (node count - 1) in ascending order, each hosted plug-in
// contributing its parameters one after another; host parameters past the last are unmapped.
// The mapping is walked under the graph's callback lock, which every node change holds, so a
// lookup never meets a node being removed. Off the message thread the lock is only tried: a
// call that meets a rewiring acts as on an unmapped parameter rather than wait.

#include "plugin/host/FilterGraph.h"
#include "plugin/ui/kit/AppLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class PluginHostPreviewRenderer;
class GraphDocumentComponent;

class KorvanthellAudioProcessor : public juce::AudioPluginInstance,
                                  private juce::AudioProcessorListener,
                                  private juce::Timer
{
public:
    static constexpr int numHostParameters = 1000;

    /** With withPreviewRenderer, channel presets added to the catalogue get previews. */
    explicit KorvanthellAudioProcessor (bool withPreviewRenderer);
    ~KorvanthellAudioProcessor() override;

    static juce::String getStaticName()                         { return "Quietforge"; }

    /** The names scans never load: this program's own plug-in builds. */
    static juce::StringArray getOwnPluginNames();

    /** Adds five empty slots (uid 1..5) to a chain without slots; the chain's output gain
        becomes 1 in any case. */
    static void createDefaultFxChainTreeIfNeeded (juce::ValueTree& tree);

    //==============================================================================
    const juce::String getName() const override                 { return getStaticName(); }
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    const juce::String getInputChannelName (int channel) const override     { return juce::String (channel + 1); }
    const juce::String getOutputChannelName (int channel) const override    { return juce::String (channel + 1); }
    bool isInputChannelStereoPair (int) const override          { return true; }
    bool isOutputChannelStereoPair (int) const override         { return true; }
    bool silenceInProducesSilenceOut() const override           { return false; }
    double getTailLengthSeconds() const override                { return 0.0; }
    bool acceptsMidi() const override                           { return false; }
    bool producesMidi() const override                          { return false; }

    bool hasEditor() const override                             { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override                               { return 1; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int) override            { return {}; }
    void changeProgramName (int, const juce::String&) override  {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The saved state's root: the name without blanks, then "-Settings". */
    juce::String getStateTag() const                            { return getName().removeCharacters (" ") + "-Settings"; }

    //==============================================================================
    // The flat host parameters (also reached through getParameters()).

    /** The hosted processor that host parameter index maps to, with its own index in local;
        null (local -1) when unmapped. Hold the graph's callback lock while using the answer. */
    juce::AudioProcessor* getProcessorForParamIndex (int index, int& localIndex) const;

    /** The host parameter of the hosted processor's parameter, or -1. Same lock rule. */
    int getMasterParamIndex (const juce::AudioProcessor& processor, int localIndex) const;

    float getHostParameter (int index) const;
    void setHostParameter (int index, float value);
    juce::String getHostParameterName (int index) const;
    juce::String getHostParameterText (int index) const;
    int getHostParameterNumSteps (int index) const;
    float getHostParameterDefaultValue (int index) const;
    bool isHostParameterAutomatable (int index) const;
    bool isHostParameterOrientationInverted (int index) const;

    //==============================================================================
    /** Message thread: no rewiring or document load of the chain is waiting. */
    bool filterGraphIsReadyForProcessing() const                { return graph->isReadyForProcessing(); }

    /** Becomes a listener of every hosted processor when the chain's node count changed. */
    void updateListeners();

    FilterGraph& getGraph() noexcept                            { return *graph; }
    juce::ValueTree& getFxChainTree() noexcept                  { return fxChainTree; }
    juce::MidiKeyboardState& getKeyboardState() noexcept        { return keyboardState; }
    /** The plug-in code's skin, shared by every instance and the framework's default while
        one lives. */
    AppLookAndFeel& getLookAndFeel() const noexcept             { return appSkin.get(); }
    PluginHostPreviewRenderer* getPreviewRenderer() const noexcept { return previewRenderer.get(); }

    /** The host editor document on this processor's graph (951 x 642); owned here, shown by the
        graph's routing window. */
    GraphDocumentComponent* getDocumentComponent() const noexcept  { return documentComponent.get(); }

private:
    class HostParameter;

    template <typename Result, typename Function>
    Result withMapping (int index, Result unmapped, Function&& function) const;

    // Hosted processors' changes reach the host under the flat index.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int localIndex, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int localIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int localIndex) override;

    void timerCallback() override                               { updateListeners(); }

    juce::ValueTree fxChainTree;
    std::unique_ptr<FilterGraph> graph;
    int lastNodeCount = 0;
    std::unique_ptr<PluginHostPreviewRenderer> previewRenderer;
    juce::MidiKeyboardState keyboardState;
    // Before the document: the skin outlives every component that draws with it.
    juce::SharedResourcePointer<AppLookAndFeel> appSkin;
    std::unique_ptr<GraphDocumentComponent> documentComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvanthellAudioProcessor)
};
