/*
 * Runs a chain of hosted effects as one processor and lets the host automate them through a fixed
 * set of parameters. A HostParameter stores no value: it calls the processor, where withMapping
 * takes the graph's callback lock, finds the hosted parameter behind the flat index and reads or
 * writes it. Changes made inside a hosted plug-in travel the other way, through the listener
 * callbacks and getMasterParamIndex. A half-second timer registers this object as their listener
 * when the node count changes. Audio goes through the graph in place, and the saved state wraps
 * the graph's own document in a named root element.
 */
#include "plugin/host/KorvanthellAudioProcessor.h"

#include "platform/KVSafeXml.h"
#include "plugin/host/FXTree.h"
#include "plugin/host/PluginHostPreviewRenderer.h"
#include "plugin/host/PluginHostSettings.h"
#include "plugin/host/PluginsManager.h"
#include "plugin/host/ui/GraphDocumentComponent.h"
#include "plugin/host/ui/HostEditorFactory.h"

#include <optional>

//==============================================================================
/** One of the 1000 flat host parameters: a view of whatever hosted parameter the index maps
    to at the moment. */
class KorvanthellAudioProcessor::HostParameter : public juce::HostedAudioProcessorParameter
{
public:
    HostParameter (KorvanthellAudioProcessor& o, int i) : owner (o), index (i) {}

    float getValue() const override                         { return owner.getHostParameter (index); }
    void setValue (float value) override                    { owner.setHostParameter (index, value); }
    float getDefaultValue() const override                  { return owner.getHostParameterDefaultValue (index); }
    juce::String getName (int maximumLength) const override { return owner.getHostParameterName (index).substring (0, maximumLength); }
    juce::String getLabel() const override                  { return {}; }
    juce::String getText (float, int maximumLength) const override { return owner.getHostParameterText (index).substring (0, maximumLength); }
    // Reads the leading number as an already normalised value, so "0.25" gives 0.25, "50" is
    // clamped to 1 and text without a number gives 0.
    float getValueForText (const juce::String& text) const override { return juce::jlimit (0.0f, 1.0f, text.getFloatValue()); }
    int getNumSteps() const override
    {
        // An unmapped index reports 0 steps, which is replaced by the framework's default so that
        // the host gets a usable count.
        const int steps = owner.getHostParameterNumSteps (index);
        return steps > 0 ? steps : juce::AudioProcessor::getDefaultNumParameterSteps();
    }
    bool isAutomatable() const override                     { return owner.isHostParameterAutomatable (index); }
    bool isOrientationInverted() const override             { return owner.isHostParameterOrientationInverted (index); }
    // The ID depends on the index alone, so it stays the same when the chain behind it is rewired.
    juce::String getParameterID() const override            { return "p" + juce::String (index); }

private:
    KorvanthellAudioProcessor& owner;
    const int index;
};

//==============================================================================
juce::StringArray KorvanthellAudioProcessor::getOwnPluginNames()
{
    const auto name = getStaticName();
    return { name + ".dll", name + ".vst", name + ".vst3", "AudioUnit:Effects/aumf,Kvth,Kvth" };
}

void KorvanthellAudioProcessor::createDefaultFxChainTreeIfNeeded (juce::ValueTree& tree)
{
    if (tree.getNumChildren() == 0)
        FX::appendEmptySlots (tree, 5);

    tree.setProperty (FX::Ids::outputGain, 1.0, nullptr);
}

KorvanthellAudioProcessor::KorvanthellAudioProcessor (bool withPreviewRenderer)
    : juce::AudioPluginInstance (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      fxChainTree (FX::Ids::fxChain)
{
    graph = std::make_unique<FilterGraph> (fxChainTree, true);
    createDefaultFxChainTreeIfNeeded (fxChainTree);

    // Added in ascending order, so the position in getParameters() equals the flat index. The
    // listener callbacks rely on this when they index that array with a result of
    // getMasterParamIndex.
    for (int i = 0; i < numHostParameters; ++i)
        addHostedParameter (std::make_unique<HostParameter> (*this, i));

    if (withPreviewRenderer)
        previewRenderer = std::make_unique<PluginHostPreviewRenderer> (*this);

    // The document gets a plain pointer to the graph and does not own it, so the destructor must
    // drop the document first.
    documentComponent = std::make_unique<GraphDocumentComponent> (graph.get(), fxChainTree, keyboardState);
    documentComponent->setBounds (0, 0, 951, 642);
    documentComponent->setVisible (true);

    // Every window of the chain (hosted plug-ins' windows, dialogs) draws with the shared skin.
    juce::LookAndFeel::setDefaultLookAndFeel (&appSkin.get());

    if (auto* manager = PluginsManager::getInstance())
    {
        // A skip list that already has entries is kept. The names go in before the scan below
        // starts.
        if (manager->getSkipList().isEmpty())
            manager->getSkipList() = getOwnPluginNames();

        // A manager that already has a settings file was set up earlier, so loading and scanning
        // are not repeated.
        if (manager->getPropertiesFile() == nullptr)
        {
            auto* settings = PluginHostSettings::getInstance();
            settings->load();
            manager->setPropertiesFile (settings->getPropertiesFile());
            manager->scanForQBXPlugins();
        }
    }

    // Polls updateListeners twice a second. A newly added plug-in's own changes can therefore take
    // up to about 500 ms to start reaching the host.
    startTimer (500);
}

KorvanthellAudioProcessor::~KorvanthellAudioProcessor()
{
    // The timer callback uses the graph, so it has to stop before anything is torn down.
    stopTimer();
    documentComponent.reset();

    // The last instance takes the shared skin with it: the framework must not keep pointing at it.
    if (appSkin.getReferenceCount() == 1 && &juce::LookAndFeel::getDefaultLookAndFeel() == &appSkin.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    graph.reset();
    previewRenderer.reset();
    PluginHostSettings::getInstance()->save();
    PluginsManager::deleteInstance();
}

void KorvanthellAudioProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = d.descriptiveName = getStaticName();
    d.pluginFormatName = "BuiltIn";
    d.category = "Effect";
    d.manufacturerName = "Korvanthell";
    d.fileOrIdentifier = "IntQuietforge";
    d.version = "V1";
    d.numInputChannels = d.numOutputChannels = 2;
    d.isInstrument = false;
}

juce::AudioProcessorEditor* KorvanthellAudioProcessor::createEditor()
{
    return HostEditorFactory::createEditor (*this);
}

//==============================================================================
void KorvanthellAudioProcessor::prepareToPlay (double sampleRate, int blockSize)
{
    graph->configureChannelsAndPrepareToPlay (getTotalNumInputChannels(), getTotalNumOutputChannels(),
                                              sampleRate, blockSize, getPlayHead());
}

void KorvanthellAudioProcessor::releaseResources()
{
    graph->releaseResources();
}

void KorvanthellAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int numSamples = buffer.getNumSamples();

    // Output channels with no matching input may hold leftover data, so they are silenced before
    // the graph runs. With two inputs and two outputs the loop does nothing.
    for (int c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        buffer.clear (c, 0, numSamples);

    // The last argument merges notes played on the on-screen keyboard into the MIDI buffer, so
    // this must come before the graph reads that buffer.
    keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);
    graph->processBlockThreadSafe (buffer, midi, false);
}

//==============================================================================
void KorvanthellAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    juce::XmlElement root (getStateTag());

    // The root element takes ownership of the released document. If the graph yields none, the
    // root is saved without a child, and loading that state leaves the chain as it is.
    if (auto document = graph->createXml (nullptr))
        root.addChildElement (document.release());

    copyXmlToBinary (root, destination);
}

void KorvanthellAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The host hands back whatever its project holds: outside XML.
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // The parser's message is not passed on: a state that can't be parsed is ignored and the
    // current chain stays.
    juce::String error;
    const auto xml = KVSafeXml::parseBinaryState (data, (size_t) sizeInBytes, error);

    // The tag must match the one written by getStateInformation, so state saved under another name
    // is not applied.
    if (xml == nullptr || ! xml->hasTagName (getStateTag()))
        return;

    if (auto* document = xml->getChildByName ("FILTERGRAPH"))
        graph->fromXml (document, true, false);
}

//==============================================================================
juce::AudioProcessor* KorvanthellAudioProcessor::getProcessorForParamIndex (int index, int& localIndex) const
{
    // Set first, so that each null return leaves -1 behind.
    localIndex = -1;

    if (index < 0)
        return nullptr;

    int total = 0;

    // Every slot node in the order of its id.
    for (int nodeId = 1; nodeId <= FilterGraph::maxSlotNodeId && total <= index; ++nodeId)
    {
        if (auto* processor = graph->getProcessorForNode (nodeId))
        {
            // Counts are read from the live processors on each call, so there is no table to
            // refresh after a rewiring. With nodes of 10 and 5 parameters, index 12 passes the
            // first node (total becomes 10) and lands in the second with local index 2.
            const int count = processor->getParameters().size();

            if (index < total + count)
            {
                localIndex = index - total;
                return processor;
            }

            total += count;
        }
    }

    return nullptr;
}

// Inverse of getProcessorForParamIndex, walking the nodes in the same order; the two must stay in
// step. With 10 parameters ahead of the target, local index 2 gives 12.
int KorvanthellAudioProcessor::getMasterParamIndex (const juce::AudioProcessor& target, int localIndex) const
{
    int total = 0;

    for (int nodeId = 1; nodeId <= FilterGraph::maxSlotNodeId; ++nodeId)
    {
        if (auto* processor = graph->getProcessorForNode (nodeId))
        {
            const int count = processor->getParameters().size();

            // The sum can run past the flat list: with 998 parameters ahead, local index 1 gives
            // 999, but local index 2 would give 1000 and returns -1.
            if (processor == &target)
                return juce::isPositiveAndBelow (localIndex, count) && total + localIndex < numHostParameters
                           ? total + localIndex : -1;

            total += count;
        }
    }

    return -1;
}

// Shared path of the host parameter accessors. The unmapped value comes back for an index out of
// range, for an index with no hosted parameter behind it, and off the message thread when the lock
// is busy. The function runs with the lock held, so it should be short and must not keep the
// processor reference.
template <typename Result, typename Function>
Result KorvanthellAudioProcessor::withMapping (int index, Result unmapped, Function&& function) const
{
    if (! juce::isPositiveAndBelow (index, numHostParameters))
        return unmapped;

    const auto lookUp = [&]
    {
        int local = -1;
        auto* processor = getProcessorForParamIndex (index, local);
        // The explicit conversion lets a function return a simpler type than Result, as the name
        // lookup does with a string and an optional.
        return processor != nullptr ? Result (function (*processor, local)) : unmapped;
    };

    auto& lock = graph->getCallbackLock();

    // The message thread may wait for one block; other threads never wait.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const juce::ScopedLock sl (lock);
        return lookUp();
    }

    const juce::ScopedTryLock sl (lock);
    // The result is computed before the scoped lock is released, so the hosted processor can't be
    // removed halfway through the call.
    return sl.isLocked() ? lookUp() : unmapped;
}

float KorvanthellAudioProcessor::getHostParameter (int index) const
{
    return withMapping (index, 0.0f, [] (juce::AudioProcessor& p, int local) { return p.getParameters()[local]->getValue(); });
}

void KorvanthellAudioProcessor::setHostParameter (int index, float value)
{
    // Calls setValue rather than setValueNotifyingHost, which would send the host's own change
    // back to it through audioProcessorParameterChanged. The returned bool only satisfies
    // withMapping and is discarded. If the try-lock fails, the value is dropped, not queued.
    withMapping (index, false, [value] (juce::AudioProcessor& p, int local)
    {
        p.getParameters()[local]->setValue (value);
        return true;
    });
}

juce::String KorvanthellAudioProcessor::getHostParameterName (int index) const
{
    // The optional separates two cases: a mapped parameter without a name gives an empty string,
    // while an unmapped index gives no value and gets the "Empty" text below.
    const auto name = withMapping (index, std::optional<juce::String>(), [this] (juce::AudioProcessor& p, int local)
    {
        const auto parameterName = p.getParameters()[local]->getName (64);

        if (parameterName.isEmpty())
            return juce::String();

        // The node id, the first two letters of the plug-in's name and the parameter's name.
        int nodeId = 0;

        // The mapping supplies only the processor, so its node id is searched for here, still
        // under the lock. A parameter "Mix" of a plug-in "Delay" on node 3 becomes "3.De-Mix".
        for (int id = 1; id <= FilterGraph::maxSlotNodeId && nodeId == 0; ++id)
            if (graph->getProcessorForNode (id) == &p)
                nodeId = id;

        return juce::String (nodeId) + "." + p.getName().substring (0, 2) + "-" + parameterName;
    });

    return name.has_value() ? *name : "Empty " + juce::String (index);
}

juce::String KorvanthellAudioProcessor::getHostParameterText (int index) const
{
    return withMapping (index, juce::String(), [] (juce::AudioProcessor& p, int local)
    {
        return p.getParameters()[local]->getCurrentValueAsText();
    });
}

int KorvanthellAudioProcessor::getHostParameterNumSteps (int index) const
{
    // The 0 for an unmapped index is the signal that HostParameter::getNumSteps turns into the
    // default count.
    return withMapping (index, 0, [] (juce::AudioProcessor& p, int local) { return p.getParameters()[local]->getNumSteps(); });
}

float KorvanthellAudioProcessor::getHostParameterDefaultValue (int index) const
{
    return withMapping (index, 0.0f, [] (juce::AudioProcessor& p, int local) { return p.getParameters()[local]->getDefaultValue(); });
}

bool KorvanthellAudioProcessor::isHostParameterAutomatable (int index) const
{
    return withMapping (index, false, [] (juce::AudioProcessor& p, int local) { return p.getParameters()[local]->isAutomatable(); });
}

bool KorvanthellAudioProcessor::isHostParameterOrientationInverted (int index) const
{
    return withMapping (index, false, [] (juce::AudioProcessor& p, int local) { return p.getParameters()[local]->isOrientationInverted(); });
}

//==============================================================================
void KorvanthellAudioProcessor::updateListeners()
{
    // Waits for the lock, which is acceptable on the message thread where the timer runs, and
    // keeps the nodes in place during the walk below.
    const juce::ScopedLock sl (graph->getCallbackLock());
    const int count = graph->getNumNodes();

    if (count == lastNodeCount)
        return;

    lastNodeCount = count;

    // The framework ignores a second registration of the same listener.
    for (int nodeId = 1; nodeId <= FilterGraph::maxSlotNodeId; ++nodeId)
        if (auto* processor = graph->getProcessorForNode (nodeId))
            processor->addListener (this);
}

// A hosted plug-in may call this from its audio thread, so the lock is only tried and a
// notification that meets a busy lock is dropped. The host is just told of the change: writing the
// value through the HostParameter would set it on the hosted plug-in again.
void KorvanthellAudioProcessor::audioProcessorParameterChanged (juce::AudioProcessor* processor, int localIndex, float value)
{
    const juce::GenericScopedTryLock<juce::CriticalSection> sl (graph->getCallbackLock());

    if (! sl.isLocked())
        return;

    const int index = getMasterParamIndex (*processor, localIndex);

    if (index >= 0)
        getParameters()[index]->sendValueChangedMessageToListeners (value);
}

// Passes the start of a user's drag on to the flat parameter, so the host can treat the changes
// that follow as one gesture. Parameters beyond the flat list give -1 and are left out.
void KorvanthellAudioProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* processor, int localIndex)
{
    const juce::GenericScopedTryLock<juce::CriticalSection> sl (graph->getCallbackLock());

    if (! sl.isLocked())
        return;

    const int index = getMasterParamIndex (*processor, localIndex);

    if (index >= 0)
        getParameters()[index]->beginChangeGesture();
}

// Looks the index up again instead of remembering the one from the gesture's start, so no state is
// kept between the two calls.
void KorvanthellAudioProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* processor, int localIndex)
{
    const juce::GenericScopedTryLock<juce::CriticalSection> sl (graph->getCallbackLock());

    if (! sl.isLocked())
        return;

    const int index = getMasterParamIndex (*processor, localIndex);

    if (index >= 0)
        getParameters()[index]->endChangeGesture();
}
