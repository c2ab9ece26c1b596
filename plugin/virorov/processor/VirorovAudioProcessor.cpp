#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include "plugin/effects/DelayAudioProcessor.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "plugin/host/FXTree.h"
#include "plugin/host/KorvanthellPluginFormat.h"
#include "plugin/host/MixerNodeProcessor.h"
#include "plugin/presets/PresetFile.h"
#include "plugin/virorov/VirorovDescription.h"
#include "plugin/virorov/import/AudioImporter.h"
#include "plugin/virorov/processor/SamplerEditor.h"
#include "render/VirorovPreviewRenderer.h"

#include <utility>

namespace KVVirorov
{
    namespace
    {
        /** The cached default chain; Preset reads it through this function. */
        const juce::XmlElement* defaultFilterGraphSource()
        {
            return VirorovAudioProcessor::getDefaultFilterGraph();
        }
    }

    /** Work the audio thread leaves for the message thread: telling the host to refresh its
        display, and releasing presets that were replaced while a block still used them. */
    class VirorovAudioProcessor::MessageThreadChores : private juce::Timer
    {
    public:
        explicit MessageThreadChores (VirorovAudioProcessor& p) : processor (p) { startTimer (50); }
        ~MessageThreadChores() override { stopTimer(); }

    private:
        void timerCallback() override
        {
            if (processor.hostDisplayChanged.exchange (false))
                processor.updateHostDisplay();

            processor.releaseRetiredPresets();
        }

        VirorovAudioProcessor& processor;
    };

    //==============================================================================
    VirorovAudioProcessor::VirorovAudioProcessor (bool withPreviewRenderer)
        : juce::AudioPluginInstance (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          fxChainTree (FX::Ids::fxChain)
    {
        getDefaultFilterGraph();
        Preset::setDefaultFilterGraphSource (defaultFilterGraphSource);

        graph = std::make_unique<FilterGraph> (fxChainTree, true);

        if (auto* manager = PluginsManager::getInstance())
            manager->addListener (this);

        setupFXChainTree (fxChainTree);
        fxChainTree.addListener (this);

        importPatterns = AudioImporter::importPatterns();

        addHostedParameters();

        chores = std::make_unique<MessageThreadChores> (*this);

        // The built-in instrument is there from the start, so that the host parameters have a
        // preset to live in and a state taken before the first preparation holds it: hosts
        // snapshot new instances (undo, compare, reset) before they ever play them.
        loadDefaultSound();

        if (withPreviewRenderer)
            previewRenderer = std::make_unique<VirorovPreviewRenderer> (*this);
    }

    VirorovAudioProcessor::~VirorovAudioProcessor()
    {
        PluginsManager::removeListener (this);
        fxChainTree.removeListener (this);
        chores.reset();

        // The voices still refer to the active preset's regions: let go of them first.
        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (auto* voice = synth.getNoteVoice (i))
                voice->forceSettle();

        synth.clearSounds();

        graph.reset();
        previewRenderer.reset();
        activePreset.publish (nullptr);
        activePreset.releaseRetired();
        sound.reset();
    }

    juce::PluginDescription VirorovAudioProcessor::getPluginDescription()
    {
        return getVirorovDescription();
    }

    void VirorovAudioProcessor::registerWithBuiltInFormat()
    {
        // A sampler made by the format belongs to an effect chain and renders no previews.
        KorvanthellPluginFormat::setSamplerFactory ([]
        {
            return std::unique_ptr<juce::AudioPluginInstance> (std::make_unique<VirorovAudioProcessor> (false));
        });
    }

    void VirorovAudioProcessor::setupFXChainTree (juce::ValueTree& tree)
    {
        FX::appendEmptySlots (tree, Preset::numFxSlots);
    }

    const juce::XmlElement* VirorovAudioProcessor::getDefaultFilterGraph()
    {
        // Kept for the life of the process: every new preset copies it.
        static const std::unique_ptr<juce::XmlElement> defaultFXGraphState = []
        {
            juce::ValueTree chain (FX::Ids::fxChain);
            setupFXChainTree (chain);
            FilterGraph temporary (chain, true);

            const auto addBypassed = [&chain] (const juce::PluginDescription& description, int index)
            {
                if (auto xml = description.createXml())
                {
                    auto slot = FX::addFxToChain (chain, *xml, index, false, false);

                    if (slot.isValid())
                        FX::setBypassed (slot, true);
                }
            };

            const auto setParameter = [&temporary] (int nodeId, int index, float value)
            {
                if (auto* processor = temporary.getProcessorForNode (nodeId))
                    if (juce::isPositiveAndBelow (index, processor->getParameters().size()))
                        processor->getParameters()[index]->setValue (value);
            };

            addBypassed (DelayAudioProcessor::getPluginDescription(), 0);
            setParameter (1, DelayAudioProcessor::mixParam, 0.2f);
            setParameter (1, DelayAudioProcessor::delayParam, 0.5f);
            setParameter (1, DelayAudioProcessor::feedbackParam, 0.2f);
            setParameter (1, DelayAudioProcessor::saturationParam, 0.2f);
            setParameter (1, DelayAudioProcessor::tempoSyncParam, 1.0f);

            addBypassed (ReverbAudioProcessor::getPluginDescription(), 1);
            setParameter (2, ReverbAudioProcessor::mixParam, 0.2f);

            auto graphXml = temporary.createXml (nullptr);
            return graphXml != nullptr ? Preset::makeFilterGraphData (*graphXml) : nullptr;
        }();

        return defaultFXGraphState.get();
    }

    //==============================================================================
    juce::AudioProcessorEditor* VirorovAudioProcessor::createEditor()
    {
        return createVirorovMainEditor (*this);
    }

    void VirorovAudioProcessor::showPreviewRenderingOptions()
    {
        if (previewRenderer != nullptr)
            previewRenderer->showManagerOptionsMenu (getActiveEditor());
    }

    void VirorovAudioProcessor::postNotice (const juce::String& title, const juce::String& message)
    {
        // Hosts run without a terminal: the log keeps it too.
        juce::Logger::writeToLog (title + ": " + message);
        notice = { title, message };
    }

    void VirorovAudioProcessor::previewRenderingFailed (const juce::String& message)
    {
        if (std::exchange (previewFailureTold, true))
            return;

        postNotice ("Preview not rendered", message);
    }

    VirorovAudioProcessor::Notice VirorovAudioProcessor::takeNotice()
    {
        return std::exchange (notice, Notice());
    }

    bool VirorovAudioProcessor::renderPreview()
    {
        return previewRenderer != nullptr && previewRenderer->renderPreview();
    }

    //==============================================================================
    bool VirorovAudioProcessor::isFxGraphBypassed() const
    {
        const auto preset = getActivePreset();
        return preset == nullptr || preset->getParams().getParamValue<bool> (Preset::fxBypassed);
    }

    juce::AudioProcessor* VirorovAudioProcessor::getPluginProcessorForId (unsigned nodeId, FilterGraph& fxGraph)
    {
        const juce::ScopedLock sl (fxGraph.getCallbackLock());
        return fxGraph.getProcessorForNode ((int) nodeId);
    }

    void VirorovAudioProcessor::saveFxGraphState (Preset& preset)
    {
        // A chain still being rebuilt from this preset's own data is not the preset's chain
        // yet: saving it now would overwrite the preset with the chain it replaces.
        if (graphLoadPending)
        {
            if (! graph->isReadyForProcessing())
                return;

            graphLoadPending = false;
        }

        if (auto xml = graph->createXml (nullptr))
            preset.setFilterGraphData (Preset::makeFilterGraphData (*xml));
    }

    void VirorovAudioProcessor::updateGraph (const Preset& preset)
    {
        if (auto* xml = preset.getFilterGraphXml())
        {
            graph->fromXmlAsync (*xml);
            graphLoadPending = true;
        }
    }

    void VirorovAudioProcessor::valueTreeChildOrderChanged (juce::ValueTree& tree, int oldIndex, int newIndex)
    {
        if (tree != fxChainTree)
            return;

        const auto preset = getActivePreset();

        if (preset == nullptr)
            return;

        // The controls assigned to an effect follow it to its new slot.
        const ScopedSuspend suspend (*this);

        for (int c = Preset::numFxControls; --c >= 0;)
        {
            const auto movedTo = preset->getFxAssignedParameter (newIndex, c);
            preset->setFxAssignedParameter (newIndex, c, preset->getFxAssignedParameter (oldIndex, c));
            preset->setFxAssignedParameter (oldIndex, c, movedTo);
        }
    }
}
