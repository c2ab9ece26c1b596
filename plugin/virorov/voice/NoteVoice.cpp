#include "plugin/virorov/voice/NoteVoice.h"

#include "plugin/virorov/model/Region.h"

namespace KVVirorov
{
    NoteVoice::NoteVoice (SynthesizerWithLegatoDetection& synth)
    {
        regions.ensureStorageAllocated (maxRegions);

        for (int i = 0; i < maxRegions; ++i)
            renderVoiceList.add (new RenderVoice (&synth, this));
    }

    NoteVoice::~NoteVoice() = default;

    void NoteVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheel)
    {
        // Each render voice plays its own region; the framework's sound is the first of them.
        for (int i = 0; i < regions.size() && i < maxRegions; ++i)
            renderVoiceList.getUnchecked (i)->startNote (midiNoteNumber, velocity, regions.getUnchecked (i), pitchWheel);
    }

    void NoteVoice::stopNote (float velocity, bool allowTailOff)
    {
        for (auto* voice : renderVoiceList)
            voice->stopNote (velocity, allowTailOff);
    }

    void NoteVoice::pitchWheelMoved (int value)
    {
        for (auto* voice : renderVoiceList)
            if (voice->isVoiceActive())
                voice->pitchWheelMoved (value);
    }

    void NoteVoice::renderNextBlock (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
    {
        for (auto* voice : renderVoiceList)
            if (voice->isRendering())
                voice->renderNextBlock (buffer, startSample, numSamples);
    }

    void NoteVoice::setCurrentPlaybackSampleRate (double newRate)
    {
        juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

        for (auto* voice : renderVoiceList)
            voice->setCurrentPlaybackSampleRate (newRate);
    }

    bool NoteVoice::isCurrentlyRendering() const
    {
        for (auto* voice : renderVoiceList)
            if (voice->isVoiceActive())
                return true;

        return false;
    }

    void NoteVoice::smoothParameterChanged()
    {
        for (auto* voice : renderVoiceList)
            if (voice->isVoiceActive())
                voice->smoothParameterChanged();
    }

    void NoteVoice::setCurrentPositionInfo (const juce::AudioPlayHead::CurrentPositionInfo& info)
    {
        // Silent voices take the tempo too: a note may start anywhere in the coming block, and
        // its tempo-synced LFOs must run at the host's tempo from its first sample, not from
        // the next block's start.
        for (auto* voice : renderVoiceList)
            voice->setCurrentPositionInfo (info);
    }

    void NoteVoice::forceSettle()
    {
        for (auto* voice : renderVoiceList)
            voice->clearVoice();

        // The framework keeps the note's sound referenced; letting go of it here means a
        // replaced region is never freed on the audio thread.
        regions.clearQuick();
        clearCurrentNote();
    }
}
