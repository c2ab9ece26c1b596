// The sampler processor's audio side: preparation, the block, the mod wheel and the playhead.

#include "plugin/virorov/processor/VirorovAudioProcessor.h"

#include "plugin/dsp/NonFinite.h"
#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/voice/RenderVoice.h"
#include "plugin/virorov/model/Sample.h"

namespace KVVirorov
{
    void VirorovAudioProcessor::prepareToPlay (double sampleRate, int blockSize)
    {
        // The voices re-make their time-stretch instances for the new rate themselves; a preset
        // activated before the first preparation had no rate to make them for.
        synth.setCurrentPlaybackSampleRate (sampleRate);

        if (const auto preset = getActivePreset())
            if (auto* voice = synth.getNoteVoice (0))
                if (preset->getParams().getParamValue<bool> (Preset::preserveSampleLength)
                    && ! voice->getRenderVoice (0)->hasZtxInstance())
                    createOrDestroyZtxInstancesIfNeeded();

        if (deferredState.getSize() > 0)
        {
            const auto state = deferredState;
            deferredState.reset();
            setStateInformation (state.getData(), (int) state.getSize());
        }

        const auto numChannels = getTotalNumOutputChannels();
        graph->configureChannelsAndPrepareToPlay (numChannels, numChannels, sampleRate, blockSize, getPlayHead());
    }

    void VirorovAudioProcessor::releaseResources()
    {
        graph->releaseResources();
    }

    void VirorovAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        const juce::ScopedNoDenormals noDenormals;

        // This block's reader: a preset replaced meanwhile stays alive until the block is
        // done, and is released later on the message thread.
        const ActivePresetHandOver::Reader preset (activePreset);
        const auto numSamples = buffer.getNumSamples();

        // Suspended, the message thread is changing the sound, the voices or the chain: none
        // of them may be touched. Whatever the host left in its buffer must not reach the
        // output either way.
        if (! preset || isSuspended())
        {
            buffer.clear();
            midi.clear();
            return;
        }

        if (auto* playHead = getPlayHead())
            synth.updateCurrentPositionInfo (playHead);

        keyboardState.processNextMidiBuffer (midi, 0, numSamples, true);

        if (synth.consumeModWheelChanged())
            processModWheelAssignments();

        graph->midiLearn.ProcessMappings (this, midi);

        buffer.clear();
        synth.renderNextBlock (buffer, midi, 0, numSamples, preset.get());

        // A value that is no number would stay in the effects' memory for good: it never
        // reaches them, nor the host.
        DSP::silenceNonFinite (buffer);

        updateDisplayedPlaybackPosition (*preset.get());

        // The effects get no MIDI, and the sampler sends none.
        midi.clear();

        graph->processBlockThreadSafe (buffer, midi, preset->getParams().getParamValue<bool> (Preset::fxBypassed));
        DSP::silenceNonFinite (buffer);
    }

    //==============================================================================
    void VirorovAudioProcessor::setCurrentModWheelValue (float value)
    {
        synth.setModWheelValue (value);
    }

    float VirorovAudioProcessor::getCurrentModWheelValue() const
    {
        bool hasMoved = false;
        return synth.getModWheelValue (hasMoved);
    }

    void VirorovAudioProcessor::processModWheelAssignments()
    {
        // The voices apply the wheel to the parameters routed to it, each for itself; the
        // preset keeps its stored values. The host only hears that its display is stale (the
        // message thread tells it: the host's notification may allocate).
        synth.smoothParameterChanged();
        hostDisplayChanged.store (true);
    }

    //==============================================================================
    Preset::Region* VirorovAudioProcessor::getDisplayedRegion() const
    {
        const auto preset = getActivePreset();
        return preset != nullptr ? preset->getDisplayedRegion() : nullptr;
    }

    void VirorovAudioProcessor::updateDisplayedPlaybackPosition()
    {
        if (const auto preset = getActivePreset())
            updateDisplayedPlaybackPosition (*preset.get());
        else
            displayedPlaybackPosition.store (-1.0f);
    }

    void VirorovAudioProcessor::updateDisplayedPlaybackPosition (const Preset& preset)
    {
        float position = -1.0f;

        if (auto* region = preset.getDisplayedRegion())
        {
            auto* voice = region->getVoice();
            auto* sample = region->getSample();

            if (voice != nullptr && voice->isVoiceActive() && sample != nullptr && sample->getNumFrames() > 0)
                position = (float) voice->getReadPosition() / (float) sample->getNumFrames();
        }

        displayedPlaybackPosition.store (position);
    }

    int VirorovAudioProcessor::getTremoloNotePowerOf2 (float x) noexcept
    {
        return RenderVoice::getTremoloNotePowerOf2 (x);
    }
}
