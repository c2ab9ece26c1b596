/*
 * Runs two reverbs and an equaliser as one plug-in by owning three complete processors and
 * forwarding to them. The constructor builds the stages and mirrors their parameters, so host
 * writes go down to a stage and the stage's own change notices come back up through
 * audioProcessorParameterChanged. Audio enters processBlock, is cut into pieces no longer than the
 * prepared size, and processChunk routes each piece. prepareToPlay has to run first, since it
 * sizes the scratch buffer that fixes the piece length.
 */
#include "plugin/effects/HybridReverbProcessor.h"

#include "plugin/effects/ui/EffectPanels.h"

#include "plugin/effects/ParametricEQ.h"
#include "plugin/effects/ReverbAudioProcessor.h"
#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"
#include "platform/KVSafeValueTree.h"

namespace
{
    // These names are part of the saved format: setStateInformation looks settings up by them, so
    // after a rename older states lose that setting. The plain "bypass" belongs to the EQ tree,
    // apart from the numbered flags made below.
    const juce::Identifier stateType ("state"), bypassId ("bypass"), presetId ("parametricReverbCurrentPreset"),
                           routingId ("processorRouting");

    juce::Identifier bypassPropertyFor (int stage) { return juce::Identifier ("bypass" + juce::String (stage)); }

    /** A stage made the way the built-in format makes it (the stages are all built-ins). */
    std::unique_ptr<juce::AudioPluginInstance> makeStage (int stage)
    {
        // The stage number is also the position in the stages vector, because the constructor
        // calls this with 0, 1 and 2 in turn and processChunk indexes by the same enum.
        switch (stage)
        {
            case HybridReverbProcessor::convolutionStage: return std::make_unique<ConvolutionReverbProcessor>();
            case HybridReverbProcessor::reverbStage:      return std::make_unique<ReverbAudioProcessor>();
            default:                                      return std::make_unique<ParametricEQ>();
        }
    }
}

// The same type creates the live tree and finds the saved one in setStateInformation, so both must
// keep using it.
const juce::Identifier HybridReverbProcessor::eqTreeType ("HybridVerbParametricEQTree");

/** The host's view of one stage parameter: its normalised value, name "<stage>: <name>". */
class HybridReverbProcessor::StageParameter : public juce::HostedAudioProcessorParameter
{
public:
    // The identifier is built from positions: parameter 5 of stage 2 is "stage2_5". Inserting a
    // parameter into a stage shifts the identifiers of those after it.
    StageParameter (juce::AudioProcessor& s, int stageIndex, int i) : stage (s), id ("stage" + juce::String (stageIndex) + "_" + juce::String (i)), index (i) {}

    juce::String getParameterID() const override    { return id; }

    // Looked up afresh at each call. An index out of range gives null, which the methods below
    // answer with a neutral value.
    juce::AudioProcessorParameter* target() const   { return stage.getParameters()[index]; }

    float getValue() const override                 { return target() != nullptr ? target()->getValue() : 0.0f; }
    // The notifying call makes the stage tell its listeners, so the change returns through
    // audioProcessorParameterChanged to this parameter's own listeners.
    void setValue (float v) override                { if (auto* p = target()) p->setValueNotifyingHost (v); }
    float getDefaultValue() const override          { return target() != nullptr ? target()->getDefaultValue() : 0.0f; }
    juce::String getName (int maximumLength) const override
    {
        const auto name = target() != nullptr ? target()->getName (1024) : juce::String();
        // The cut comes after joining, so the stage name counts towards the length: "Verb" and
        // "Size" cut to 7 characters give "Verb: S".
        return (stage.getName() + ": " + name).substring (0, maximumLength);
    }
    juce::String getLabel() const override          { return target() != nullptr ? target()->getLabel() : juce::String(); }
    juce::String getText (float v, int length) const override { return target() != nullptr ? target()->getText (v, length) : juce::String(); }
    float getValueForText (const juce::String& t) const override { return target() != nullptr ? target()->getValueForText (t) : 0.0f; }
    int getNumSteps() const override                { return target() != nullptr ? target()->getNumSteps() : 0x7fffffff; }
    bool isDiscrete() const override                { return target() != nullptr && target()->isDiscrete(); }

private:
    juce::AudioProcessor& stage;
    juce::String id;
    int index;
};

//==============================================================================
HybridReverbProcessor::HybridReverbProcessor()
    : BuiltInEffect (BusesProperties()
                               .withInput ("Input", juce::AudioChannelSet::stereo())
                               .withOutput ("Output", juce::AudioChannelSet::stereo())),
      eqTree (eqTreeType)
{
    for (int s = 0; s < numStages; ++s)
    {
        stages.push_back (makeStage (s));
        auto& stage = *stages.back();
        // Provisional figures; prepareToPlay replaces them with the host's.
        stage.setPlayConfigDetails (2, 2, 44100.0, 256);
        stage.prepareToPlay (44100.0, 256);
        // Counted once. The index conversions rely on this number, so a stage must not gain or
        // lose parameters afterwards.
        parameterCounts.push_back (stage.getParameters().size());

        // Added in flat order, so that a position in getParameters() equals the meta index.
        for (int i = 0; i < parameterCounts.back(); ++i)
            addHostedParameter (std::make_unique<StageParameter> (stage, s, i));
    }

    // Listening starts once all the counts are in place, because the callback converts indexes
    // with them.
    for (auto& stage : stages)
        stage->addListener (this);

    eqTree.addListener (this);
}

HybridReverbProcessor::~HybridReverbProcessor()
{
    // Detached before the members are destroyed, so that no late notice reaches a half-destroyed
    // listener.
    eqTree.removeListener (this);

    for (auto& stage : stages)
        stage->removeListener (this);
}

juce::PluginDescription HybridReverbProcessor::getPluginDescription()
{
    return makeDescription ("Hybrid Reverb", "mixed IR & Parametric Tarvo reverb fx", "1.0", "IntHRv", 4);
}

juce::AudioProcessor* HybridReverbProcessor::getStage (int stage) const
{
    // The stage stays owned by this object; an index out of range gives null.
    return juce::isPositiveAndBelow (stage, (int) stages.size()) ? stages[(size_t) stage].get() : nullptr;
}

bool HybridReverbProcessor::getBypass (int stage) const noexcept
{
    return juce::isPositiveAndBelow (stage, (int) numStages) && bypass[(size_t) stage].load();
}

void HybridReverbProcessor::setBypass (int stage, bool shouldBypass) noexcept
{
    if (juce::isPositiveAndBelow (stage, (int) numStages))
        bypass[(size_t) stage] = shouldBypass;
}

//==============================================================================
HybridReverbProcessor::ProcMethodInfo HybridReverbProcessor::getProcInfoForMetaIndex (int meta) const
{
    if (meta < 0)
        return {};

    // Takes off whole stages until the rest fits. If the counts were 10, 5 and 40, meta 12 would
    // not fit stage 0, leave 12 - 10 = 2, and give stage 1, index 2. Too large a meta runs out of
    // stages and gives the default { -1, -1 }.
    for (int s = 0; s < (int) parameterCounts.size(); ++s)
    {
        if (meta < parameterCounts[(size_t) s])
            return { s, meta };

        meta -= parameterCounts[(size_t) s];
    }

    return {};
}

int HybridReverbProcessor::getMetaIndexForProcInfo (ProcMethodInfo info) const
{
    if (! juce::isPositiveAndBelow (info.stage, (int) parameterCounts.size()))
        return -1;

    // The reverse sum: with the same counts, stage 1 and index 2 give 2 + 10 = 12. Only the stage
    // is checked, so the index must already be valid for it.
    int meta = info.index;

    for (int s = 0; s < info.stage; ++s)
        meta += parameterCounts[(size_t) s];

    return meta;
}

int HybridReverbProcessor::getNumParameters()
{
    int total = 0;

    for (const int count : parameterCounts)
        total += count;

    return total;
}

const juce::String HybridReverbProcessor::getParameterName (int meta)
{
    const auto info = getProcInfoForMetaIndex (meta);

    if (info.stage < 0)
        return {};

    auto* stage = stages[(size_t) info.stage].get();
    return stage->getName() + ": " + stage->getParameters()[info.index]->getName (1024);
}

float HybridReverbProcessor::getParameter (int meta)
{
    const auto info = getProcInfoForMetaIndex (meta);
    return info.stage < 0 ? 0.0f : stages[(size_t) info.stage]->getParameters()[info.index]->getValue();
}

void HybridReverbProcessor::setParameter (int meta, float value)
{
    const auto info = getProcInfoForMetaIndex (meta);

    // Nothing is sent to the host from here: the stage's own notice does that through
    // audioProcessorParameterChanged.
    if (info.stage >= 0)
        stages[(size_t) info.stage]->getParameters()[info.index]->setValueNotifyingHost (value);
}

const juce::String HybridReverbProcessor::getParameterText (int meta)
{
    const auto info = getProcInfoForMetaIndex (meta);
    return info.stage < 0 ? juce::String() : stages[(size_t) info.stage]->getParameters()[info.index]->getCurrentValueAsText();
}

void HybridReverbProcessor::audioProcessorParameterChanged (juce::AudioProcessor* stage, int index, float value)
{
    // Every stage change reaches the host, those made in a stage's own editor included.
    for (int s = 0; s < (int) stages.size(); ++s)
    {
        if (stages[(size_t) s].get() == stage)
        {
            // Only the listeners are told. Setting the value here would write it to the stage
            // again, which would notify this method again without end.
            if (auto* p = getParameters()[getMetaIndexForProcInfo ({ s, index })])
                p->sendValueChangedMessageToListeners (value);

            return;
        }
    }
}

void HybridReverbProcessor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // The flag is copied into an atomic so that the audio thread never has to read the tree.
    if (property == bypassId)
        eqBypassed = (bool) eqTree[bypassId];
}

void HybridReverbProcessor::valueTreeRedirected (juce::ValueTree&)
{
    // Assigning another tree to eqTree swaps all its properties without a change notice for each,
    // so the flag is read anew.
    eqBypassed = (bool) eqTree[bypassId];
}

//==============================================================================
void HybridReverbProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // At least one sample, so that a prepared scratch buffer is never empty; processBlock takes an
    // empty one as "not prepared".
    const int blockSize = juce::jmax (1, samplesPerBlock);
    scratch.setSize (2, blockSize, false, true, false);
    scratch.clear();

    for (auto& stage : stages)
    {
        stage->setPlayConfigDetails (getTotalNumInputChannels(), getTotalNumOutputChannels(), sampleRate, blockSize);
        stage->prepareToPlay (sampleRate, blockSize);
    }
}

void HybridReverbProcessor::releaseResources()
{
    for (auto& stage : stages)
        stage->releaseResources();
}

void HybridReverbProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Before prepareToPlay the audio passes unchanged. The loop below also depends on this, since
    // a step of 0 would never end.
    if (scratch.getNumSamples() == 0)
        return;

    if (auto* head = getPlayHead())
        for (auto& stage : stages)
            stage->setPlayHead (head);

    // A block longer than prepared goes through in pieces of the prepared size.
    const int numSamples = buffer.getNumSamples(), piece = scratch.getNumSamples();

    // With 256 samples prepared, a block of 600 goes through as 256, 256 and 88.
    for (int start = 0; start < numSamples; start += piece)
    {
        // The chunk only refers to the host's samples, so the stages work in place and nothing is
        // copied back.
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (piece, numSamples - start));
        processChunk (chunk, midi);
    }
}

void HybridReverbProcessor::processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    auto& convolution = *stages[convolutionStage];
    auto& reverb = *stages[reverbStage];
    // Read once per piece, so a switch made meanwhile cannot change the routing halfway through
    // it.
    const bool skipConvolution = bypass[convolutionStage], skipReverb = bypass[reverbStage];
    const int n = buffer.getNumSamples();

    switch (routing.load())
    {
        case convolutionThenReverb:
            if (! skipConvolution) convolution.processBlock (buffer, midi);
            if (! skipReverb)      reverb.processBlock (buffer, midi);
            break;

        case reverbThenConvolution:
            if (! skipReverb)      reverb.processBlock (buffer, midi);
            if (! skipConvolution) convolution.processBlock (buffer, midi);
            break;

        case parallel:
        {
            const int channels = juce::jmin (2, buffer.getNumChannels());

            // Both reverbs work in place, so the second needs its own copy of the input, taken
            // before the first overwrites it. The piece length never exceeds scratch, which has
            // two channels.
            for (int c = 0; c < channels; ++c)
                scratch.copyFrom (c, 0, buffer, c, 0, n);

            juce::AudioBuffer<float> other (scratch.getArrayOfWritePointers(), channels, 0, n);

            // A bypassed branch keeps its dry input and still enters the mix.
            if (! skipConvolution) convolution.processBlock (buffer, midi);
            if (! skipReverb)      reverb.processBlock (other, midi);

            for (int c = 0; c < channels; ++c)
            {
                // Each branch counts half: samples of 0.4 and 0.2 give 0.3. With both bypassed,
                // the two dry halves add up to the input.
                buffer.applyGain (c, 0, n, 0.5f);
                buffer.addFrom (c, 0, other, c, 0, n, 0.5f);
            }

            break;
        }

        // Neither setRouting nor a restored state checks the number, so an unknown routing ends
        // here and skips both reverbs.
        default:
            break;
    }

    if (! eqBypassed)
        stages[eqStage]->processBlock (buffer, midi);
}

//==============================================================================
void HybridReverbProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::ValueTree state (stateType);

    for (auto& stage : stages)
    {
        juce::MemoryBlock block;
        stage->getStateInformation (block);
        // The stage's name is the key, so the names must differ from one another, and a renamed
        // stage no longer finds its saved block.
        state.setProperty (stage->getName(), block, nullptr);
    }

    for (int s = 0; s < numStages; ++s)
        state.setProperty (bypassPropertyFor (s), bypass[(size_t) s].load(), nullptr);

    state.setProperty (presetId, reverbPresetName, nullptr);
    state.setProperty (routingId, routing.load(), nullptr);
    // A copy, because a tree can have only one parent and the live one must not be tied to this
    // temporary state.
    state.appendChild (eqTree.createCopy(), nullptr);

    destData.reset();
    juce::MemoryOutputStream out (destData, false);
    state.writeToStream (out);
}

void HybridReverbProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;

    const auto state = KVSafeValueTree::readFromData (data, (size_t) sizeInBytes);

    if (! state.hasType (stateType))
        return;

    // A block that is missing or not binary leaves that stage as it is.
    for (auto& stage : stages)
        if (const auto* block = state[stage->getName()].getBinaryData())
            stage->setStateInformation (block->getData(), (int) block->getSize());

    // A setting absent from the saved tree keeps its current value, here and for the preset name
    // and routing below.
    for (int s = 0; s < numStages; ++s)
        if (state.hasProperty (bypassPropertyFor (s)))
            bypass[(size_t) s] = (bool) state[bypassPropertyFor (s)];

    if (state.hasProperty (presetId))
        reverbPresetName = state[presetId].toString();

    if (state.hasProperty (routingId))
        routing = (int) state[routingId];

    const auto restoredEq = state.getChildWithName (eqTreeType);

    if (restoredEq.isValid())
    {
        // Copied into the existing tree instead of replacing it, so references handed out by
        // getEQTree and the registered listeners stay valid. A tree without "bypass" reads as
        // false, which leaves the EQ on.
        eqTree.copyPropertiesAndChildrenFrom (restoredEq, nullptr);
        eqBypassed = (bool) eqTree[bypassId];
    }
}

juce::AudioProcessorEditor* HybridReverbProcessor::createEditor()
{
    return EffectPanels::createHybridReverbPanel (*this);
}
