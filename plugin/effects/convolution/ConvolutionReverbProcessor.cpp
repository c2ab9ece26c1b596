/*
 * Turns input into a convolution reverb and manages the preset behind it. In processBlock,
 * parameters are picked up first, then the buffer is worked through in pieces: input gain,
 * pre-delay, convolution, mix with the dry signal, output gain. The cut filters then run over the
 * whole buffer. Edits and newly loaded presets change currentPreset and go through
 * renderIRAndLoadIntoConvolver, while a preset at another rate is resampled first and returns
 * through setCurrentPreset. prepareToPlay builds the engine, the delay and the filters, and until
 * it has run audio passes unchanged.
 */
#include "plugin/effects/convolution/ConvolutionReverbProcessor.h"

#include "plugin/effects/ui/EffectPanels.h"

#include "platform/KVFolderWalk.h"
#include "platform/KVPathNames.h"
#include "platform/KVSafeValueTree.h"

#include <cmath>

namespace
{
    using State = ConvolutionReverbStateManager;

    // Saved states store the preset under this name; changing it would make existing states lose
    // their impulse response.
    const juce::Identifier irPresetDataId ("IRPresetBinaryData");

    // Keeps the filter glide at about 23 ms at every rate: 1024 samples at 44100 Hz, 1114 at 48000
    // Hz. It is at least one sample.
    int transitionFor (double sampleRate) { return juce::jmax (1, (int) (sampleRate * 1024.0 / 44100.0)); }

    Dsp::Params cutParams (double sampleRate, float cutoff)
    {
        // The 4.0 is the filter order and the cut-off follows it; the positions matter, as the
        // values carry no names.
        return { sampleRate, 4.0, (double) cutoff, 0.0 };
    }
}

ConvolutionReverbProcessor::ConvolutionReverbProcessor()
    : BuiltInEffect (BusesProperties()
                               .withInput ("Input", juce::AudioChannelSet::stereo())
                               .withOutput ("Output", juce::AudioChannelSet::stereo()))
{
    stateManager = std::make_unique<ConvolutionReverbStateManager> (*this);
    // No engine yet: nothing renders.
    setCurrentPreset (new IRPreset(), juce::File());
    // Created after the first preset, so during that call the manager is still null;
    // renderIRAndLoadIntoConvolver checks for this. From here on currentPreset is never null,
    // which the other methods rely on.
    backgroundIRManager = std::make_unique<BackgroundIRManager> (*this);
    setShouldBeTempoSynced (true);

    // Only these six need a recalculation when they change. The gains, the mix and the anti-verb
    // switch are read directly while processing. The destructor must list the same six.
    for (const int index : { State::lowCut, State::hiCut, State::preDelayTime, State::preDelayTempoSync,
                             State::preDelayDotted, State::preDelayTriplet })
        stateManager->addParamListener (index, this);
}

ConvolutionReverbProcessor::~ConvolutionReverbProcessor()
{
    for (const int index : { State::lowCut, State::hiCut, State::preDelayTime, State::preDelayTempoSync,
                             State::preDelayDotted, State::preDelayTriplet })
        stateManager->removeParamListener (index, this);

    // The jobs go first: they hand results back to this processor.
    backgroundIRManager.reset();
}

juce::PluginDescription ConvolutionReverbProcessor::getPluginDescription()
{
    return makeDescription ("Convolution Reverb", "Zero Delay Convolution IR Reverb", "1.0", "IntCnRb", 13);
}

//==============================================================================
void ConvolutionReverbProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // At least one channel and one sample, because processBlock advances by the wet buffer's
    // length and would never finish with a length of zero.
    const int numOutputs = juce::jmax (1, getTotalNumOutputChannels());
    const int blockSize = juce::jmax (1, samplesPerBlock);

    // Every wet channel goes through the pre-delay (a mono input feeds both).
    preDelay = std::make_unique<PreDelayLine>();
    preDelay->prepare (sampleRate, numOutputs);
    wetBuffer.setSize (numOutputs, blockSize, false, true, false);
    // A new engine needs its response again, hence the render or resample below. It must exist
    // before those calls, since a render job takes its weak reference when it is created.
    convolution = std::make_shared<ZeroDelayConvolution> (sampleRate, numOutputs);

    if (currentPreset->isIRSampleValid())
    {
        // Rates are compared as whole hertz here, as in the background jobs. A resample leads to a
        // render once its result is handed back.
        if ((unsigned long) currentPreset->getIRSampleRate() != (unsigned long) sampleRate)
            backgroundIRManager->resampleIR ((unsigned long) sampleRate);
        else
            backgroundIRManager->renderIR();
    }

    for (auto& p : filteredParams)
    {
        // The factor is 100 / sampleRate, so smoothing takes about the same time at every rate: 10
        // / 4800, or roughly 0.0021, at 48000 Hz. The limit of 1 only matters below 100 Hz.
        p.coefficient = juce::jlimit (0.0f, 1.0f, (float) (10.0 / (0.1 * sampleRate)));
        p.jumpToTarget();
    }

    // The names cross over: the high cut is a low-pass filter and the low cut is a high-pass
    // filter.
    lowPassFilter = std::make_unique<Dsp::SmoothedFilterDesign> (Dsp::Kind::butterworthLowPass, transitionFor (sampleRate));
    highPassFilter = std::make_unique<Dsp::SmoothedFilterDesign> (Dsp::Kind::butterworthHighPass, transitionFor (sampleRate));
    appliedHiCut = stateManager->getParamVal (State::hiCut);
    appliedLowCut = stateManager->getParamVal (State::lowCut);
    lowPassFilter->setup (cutParams (sampleRate, appliedHiCut));
    highPassFilter->setup (cutParams (sampleRate, appliedLowCut));
    // Clearing the flag loses no change: a value altered since it was read above still differs
    // from the applied one, and updateCutFilters compares both.
    cutsNeedUpdate = false;

    preDelay->reset();
    // Makes the next updatePreDelay set the delay time even when no setting has changed, because
    // the delay line is new.
    preDelayNeedsUpdate = true;
}

void ConvolutionReverbProcessor::parameterChanged (const juce::String& parameterID, float)
{
    if (parameterID == "HiCut" || parameterID == "LowCut")
        cutsNeedUpdate = true;
    else
        preDelayNeedsUpdate = true;
}

void ConvolutionReverbProcessor::tempoChanged (double)
{
    preDelayNeedsUpdate = true;
}

void ConvolutionReverbProcessor::updateCutFilters()
{
    // Audio thread: the filters glide to the new cut-offs over their transition.
    // A host may set values without notifying: the values themselves are compared too.
    const float hiCut = stateManager->getParamVal (State::hiCut), lowCut = stateManager->getParamVal (State::lowCut);

    // The exchange stands first so the flag is consumed on every call. The values were read before
    // it, so a change arriving in between is caught by the comparison in the next block.
    if ((cutsNeedUpdate.exchange (false) || hiCut != appliedHiCut || lowCut != appliedLowCut) && lowPassFilter != nullptr)
    {
        appliedHiCut = hiCut;
        appliedLowCut = lowCut;
        // setParams starts a glide from the present response, whereas setup in prepareToPlay sets
        // the starting point.
        lowPassFilter->setParams (cutParams (getSampleRate(), hiCut));
        highPassFilter->setParams (cutParams (getSampleRate(), lowCut));
    }
}

void ConvolutionReverbProcessor::updatePreDelay (const juce::AudioPlayHead::PositionInfo& position)
{
    // The host's tempo is taken over before the flag is tested, so a flag raised by tempoChanged
    // during this call takes effect in the same block.
    if (const auto bpm = position.getBpm(); bpm.hasValue() && *bpm != getTempo())
        setTempo (*bpm);

    const std::array<float, 4> settings { stateManager->getParamValNorm (State::preDelayTime),
                                          stateManager->getParamValNorm (State::preDelayTempoSync),
                                          stateManager->getParamValNorm (State::preDelayDotted),
                                          stateManager->getParamValNorm (State::preDelayTriplet) };

    // Leaves early only when no flag was raised and all four settings match those last applied.
    if (! preDelayNeedsUpdate.exchange (false) && settings == appliedPreDelaySettings)
        return;

    appliedPreDelaySettings = settings;

    double time = stateManager->getParamVal (State::preDelayTime);

    if (stateManager->getParamValNorm (State::preDelayTempoSync) != 0.0f)
    {
        const float p = stateManager->getParamValNorm (State::preDelayTime);
        // Maps the 0 to 1 knob onto five whole steps from -5 to -1: 0 gives -5, 0.5 gives -3 and 1
        // gives -1. In tempo sync the knob's millisecond value is not used.
        const int power = (int) std::nearbyint (4.0f * p - 5.0f);
        const auto signature = position.getTimeSignature();
        // Four beats are assumed when the host gives no time signature or a numerator of zero or
        // less.
        const int beatsPerBar = signature.hasValue() && signature->numerator > 0 ? signature->numerator : 4;
        time = getPeriod_mS (power, stateManager->getParamValNorm (State::preDelayDotted) != 0.0f,
                             stateManager->getParamValNorm (State::preDelayTriplet) != 0.0f, beatsPerBar);
    }

    // A synced period at a slow tempo can exceed what the delay line holds, so the time is limited
    // to its maximum.
    preDelay->setDelayTime_mS ((float) juce::jlimit (0.0, (double) PreDelayLine::maxTime_mS, time));
}

void ConvolutionReverbProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Before the first prepareToPlay there is nothing to process with, so the buffer is left as it
    // came.
    if (convolution == nullptr || preDelay == nullptr)
        return;

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            updatePreDelay (*position);

    updateCutFilters();

    const bool antiVerb = stateManager->getParamValNorm (State::antiVerbMode) != 0.0f;
    const int numSamples = buffer.getNumSamples();

    // A host may send more samples than it announced. With 512 prepared, a buffer of 1200 is
    // handled as 512, 512 and 176.
    for (int start = 0; start < numSamples; start += wetBuffer.getNumSamples())
        processPiece (buffer, start, juce::jmin (wetBuffer.getNumSamples(), numSamples - start), antiVerb);

    const int numOutputs = juce::jmin (buffer.getNumChannels(), juce::jmax (1, getTotalNumOutputChannels()));

    // In this mode processPiece leaves out the dry signal, so what remains here is the wet signal
    // alone, turned upside down.
    if (antiVerb)
        for (int c = 0; c < numOutputs; ++c)
            buffer.applyGain (c, 0, numSamples, -1.0f);

    // The cuts are stereo: a mono output stays unfiltered.
    if (buffer.getNumChannels() == Dsp::SmoothedFilterDesign::maxChannels)
    {
        highPassFilter->process (numSamples, buffer.getArrayOfWritePointers(), 2);
        lowPassFilter->process (numSamples, buffer.getArrayOfWritePointers(), 2);
    }
}

// Handles n samples from start, with n no larger than the wet buffer. Positions in buffer are
// offset by start; those in the wet buffer begin at 0.
void ConvolutionReverbProcessor::processPiece (juce::AudioBuffer<float>& buffer, int start, int n, bool antiVerb)
{
    const int numWet = wetBuffer.getNumChannels();
    const int numInputs = juce::jmin (buffer.getNumChannels(), juce::jmax (1, getTotalNumInputChannels()));
    const int numOutputs = juce::jmin (buffer.getNumChannels(), juce::jmax (1, getTotalNumOutputChannels()));
    auto* const* wet = wetBuffer.getArrayOfWritePointers();

    for (int c = 0; c < numWet; ++c)
    {
        // A wet channel without an input of its own takes the last input: with one input, channel
        // 1 reads min(1, 0) = 0. The copy leaves buffer untouched, because it still serves as the
        // dry signal below.
        if (numInputs > 0)
            wetBuffer.copyFrom (c, 0, buffer, juce::jmin (c, numInputs - 1), start, n);
        else
            wetBuffer.clear (c, 0, n);
    }

    filteredParams[State::inputGain].applyAsVolume (wet, numWet, n, 0, gainChunk,
        [this] { return stateManager->getParamValNorm (State::inputGain); });

    // Delay and convolution both work in place on the wet buffer, so each step sees the result of
    // the one before.
    preDelay->process (wet, numWet, n);
    convolution->render (wet, numWet, n);

    for (int c = 0; c < numWet; ++c)
        juce::FloatVectorOperations::multiply (wet[c], wetLevel, n);

    auto& mix = filteredParams[State::wetDryMix];

    for (int offset = 0; offset < n;)
    {
        float b = 0.0f;
        // The mix is smoothed in short parts, and b receives the value for this one. The loop
        // relies on a part being at least one sample long. It also runs in anti-verb mode, so the
        // smoothed value keeps following the knob.
        const int chunk = mix.nextPart (n - offset, gainChunk,
                                        [this] { return stateManager->getParamValNorm (State::wetDryMix); }, b);
        // The gains are 1 - b² for dry and 1 - (1 - b)² for wet. At b = 0 only dry is heard, at b
        // = 1 only wet, and at 0.5 both are at 0.75, so the middle does not drop to half.
        const float dryGain = antiVerb ? 0.0f : (1.0f - b) * (1.0f + b);
        const float wetGain = antiVerb ? 1.0f : (2.0f - b) * b;

        for (int c = 0; c < numOutputs; ++c)
        {
            auto* out = buffer.getWritePointer (c, start + offset);
            // The dry samples are scaled in place before the wet ones are added; swapping the two
            // lines would scale the wet signal by the dry gain as well.
            juce::FloatVectorOperations::multiply (out, dryGain, chunk);
            juce::FloatVectorOperations::addWithMultiply (out, wet[juce::jmin (c, numWet - 1)] + offset, wetGain, chunk);
        }

        offset += chunk;
    }

    auto* const* outputs = buffer.getArrayOfWritePointers();
    // Works on the caller's buffer, so it needs start as its offset, where the input gain above
    // used 0.
    filteredParams[State::outputGain].applyAsVolume (outputs, numOutputs, n, start, gainChunk,
        [this] { return stateManager->getParamValNorm (State::outputGain); });
}

//==============================================================================
bool ConvolutionReverbProcessor::loadIR (const juce::String& path)
{
    // Returns at once: true does not tell whether the file can be read. The result shows when the
    // hand-back makes the new preset current.
    backgroundIRManager->loadIR (path);
    return true;
}

void ConvolutionReverbProcessor::reverseIR (bool shouldBeReversed)
{
    // Only a setting changes; the samples stay as loaded and the render job reverses its own copy,
    // so switching back loses nothing.
    currentPreset->setReversed (shouldBeReversed);
    renderIRAndLoadIntoConvolver();
    updateHostDisplay();    // the saved state changed
}

void ConvolutionReverbProcessor::setStartPoint (float start)
{
    // The start is limited to 0 to 1 but not compared with the end. If it reaches or passes the
    // end, the render job finds an empty crop and the previous response keeps playing.
    currentPreset->setStartPoint (juce::jlimit (0.0f, 1.0f, start));
    renderIRAndLoadIntoConvolver();
    updateHostDisplay();    // the saved state changed
}

void ConvolutionReverbProcessor::setEndPoint (float end)
{
    currentPreset->setEndPoint (juce::jlimit (0.0f, 1.0f, end));
    renderIRAndLoadIntoConvolver();
    updateHostDisplay();    // the saved state changed
}

void ConvolutionReverbProcessor::updateEnvelope (const juce::Array<juce::Point<float>>& points)
{
    currentPreset->setAmplitudeEnvelopeControlPoints (points);
    renderIRAndLoadIntoConvolver();
    updateHostDisplay();    // the saved state changed
}

void ConvolutionReverbProcessor::createNewPreset()
{
    setCurrentPreset (new IRPreset(), juce::File());
}

bool ConvolutionReverbProcessor::saveCurrentPreset (const juce::String& name)
{
    // The name is the user's: it names a file directly inside the preset folder, or nothing.
    if (! isSinglePathComponent (name))
        return false;

    const auto file = childOf (getPresetDirectory(), name + IRPreset::presetFileExtension);
    // An empty file from childOf means the name did not lead to a place inside the folder, so
    // nothing is written.
    return file != juce::File() && saveCurrentPreset (file);
}

bool ConvolutionReverbProcessor::saveCurrentPreset (const juce::File& file)
{
    if (! currentPreset->saveToFile (file))
        return false;

    // The preset counts as belonging to this file only after a successful write. It is set before
    // the list is refreshed, because updateKnownFiles reads it.
    currentPresetFile = file;
    updateKnownFiles();
    updateHostDisplay();
    return true;
}

bool ConvolutionReverbProcessor::loadPreset (const juce::File& file)
{
    auto preset = IRPreset::loadFromFile (file);

    // A file that yields no preset leaves the current one and its response in place.
    if (preset == nullptr)
        return false;

    setCurrentPreset (preset.release(), file);
    return true;
}

juce::File ConvolutionReverbProcessor::getPresetDirectory()
{
    // The last folder is named after the plugin description, so changing that name would leave
    // existing presets behind in the old folder.
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                            .getChildFile ("Audio").getChildFile ("Presets").getChildFile ("Korvanthell")
                            .getChildFile (getPluginDescription().name);
    folder.createDirectory();
    return folder;
}

void ConvolutionReverbProcessor::updateKnownFiles()
{
    knownFiles.clearQuick();
    auto found = KVFolderWalk::childrenOf (getPresetDirectory(), juce::File::findFiles,
                                           juce::String ("*") + IRPreset::presetFileExtension);

    for (const auto& f : found)
        if (! f.isHidden())
            knownFiles.add (f);

    // A preset opened from outside the folder, or a hidden one, is missing from the search, so it
    // is added to keep the current file in the list.
    if (currentPresetFile != juce::File() && ! knownFiles.contains (currentPresetFile))
        knownFiles.add (currentPresetFile);
}

void ConvolutionReverbProcessor::setCurrentPreset (IRPreset* preset, const juce::File& file)
{
    // Owning the pointer from the first line on means it is freed on any path that does not keep
    // it.
    std::unique_ptr<IRPreset> incoming (preset);

    if (incoming == nullptr)
        return;

    // Must come before the resample below, which stamps its job with the current generation;
    // raised later, it would make that result look outdated.
    newPresetGeneration();
    {
        // The earlier state is put back afterwards, so a processor that was already suspended is
        // not woken by a preset change.
        const bool wasSuspended = isSuspended();
        suspendProcessing (true);

        if (incoming.get() != currentPreset.get())
            currentPreset = std::move (incoming);
        else
            incoming.release();

        suspendProcessing (wasSuspended);
    }

    currentPresetFile = file;
    // Renders only when the preset is already at the processor's rate and unloads the engine when
    // it has no samples. At another rate it does nothing, and the resample at the end takes over.
    renderIRAndLoadIntoConvolver();
    updateKnownFiles();
    updateHostDisplay();

    const auto rate = (unsigned long) getSampleRate();

    // The resampled preset returns through this same method, now at the right rate, so it is
    // rendered and not resampled a second time. In the constructor the preset is empty, so the
    // missing manager is not touched.
    if (rate > 0 && currentPreset->isIRSampleValid() && (unsigned long) currentPreset->getIRSampleRate() != rate)
        backgroundIRManager->resampleIR (rate);
}

void ConvolutionReverbProcessor::renderIRAndLoadIntoConvolver()
{
    if (convolution == nullptr || getSampleRate() <= 0.0 || backgroundIRManager == nullptr)
        return;

    if (currentPreset->isIRSampleValid())
    {
        // At another rate the resample's hand-back renders.
        if ((unsigned long) currentPreset->getIRSampleRate() == (unsigned long) getSampleRate())
            backgroundIRManager->renderIR();
    }
    else
    {
        // A fresh render generation lets the engine tell this unload from an older render that
        // finishes after it.
        convolution->unloadConvolutionData (newRenderGeneration());
    }
}

//==============================================================================
void ConvolutionReverbProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The impulse response is added to a copy, so the live parameter tree never carries the sample
    // data.
    auto state = stateManager->copyCurrentState();
    juce::MemoryBlock irData;

    // Only a preset with an IR goes into the state; nothing of an earlier one stays.
    if (currentPreset->saveToMemoryBlock (irData))
        state.setProperty (irPresetDataId, irData, nullptr);
    else
        state.removeProperty (irPresetDataId, nullptr);

    destData.reset();
    juce::MemoryOutputStream out (destData, false);
    state.writeToStream (out);
}

void ConvolutionReverbProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (sizeInBytes <= 0)
        return;

    auto state = KVSafeValueTree::readFromData (data, (size_t) sizeInBytes);

    // Another effect's tree (or none) changes nothing.
    if (! state.hasType (ConvolutionReverbStateManager::stateType))
        return;

    if (const auto* irData = state[irPresetDataId].getBinaryData())
    {
        if (auto preset = IRPreset::loadFromMemoryBlock (*irData))
        {
            // The samples come from the state itself. The search by name only finds out which file
            // to show as current, and without a match the preset works with no file.
            const auto matches = KVFolderWalk::allBelow (getPresetDirectory(), juce::File::findFiles,
                                                         preset->getName() + IRPreset::presetFileExtension);
            setCurrentPreset (preset.release(), matches.isEmpty() ? juce::File() : matches.getFirst());
        }
    }

    // The binary data is taken out before the tree goes live, or the parameter state would hold a
    // second copy of the samples.
    state.removeProperty (irPresetDataId, nullptr);
    stateManager->replaceState (state);
}

juce::AudioProcessorEditor* ConvolutionReverbProcessor::createEditor()
{
    return EffectPanels::createConvolutionReverbPanel (*this);
}
