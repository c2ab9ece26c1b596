#pragma once

#include "plugin/dsp/Envelope.h"
#include "plugin/dsp/Panner.h"
#include "plugin/dsp/PitchSpeedShifter.h"
#include "plugin/virorov/model/Preset.h"
#include "plugin/virorov/voice/VoiceFilter.h"
#include "plugin/virorov/voice/VoiceParameters.h"
#include "plugin/dsp/WaveTableOscillator.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace KVVirorov
{
    class NoteVoice;
    class SynthesizerWithLegatoDetection;

    /**
        Plays one region for one key. A note voice owns ten and starts one per matching
        region.

        The voice reads the region's sample between its markers in the region's loop mode,
        crossfades at the loop point and fades out before the end, follows the key with a
        pitch made of key tracking, tuning, portamento glide, pitch wheel, octave transpose, the
        region's pitch envelope and the modulated "Pitch", and plays at that pitch by resampling or, with the preset's
        "preserveSampleLength", through the Ztx time-stretcher so that the sample keeps its
        length. The result passes the voice filter, the amplitude envelope, the stereo spread
        and the velocity gain. Two LFOs, the mod wheel and the note velocity modulate the
        preset parameters routed to them, for this voice only (VoiceParameters): playing never
        changes the preset.

        Everything runs on the audio thread, under the synthesiser's lock, and allocates
        nothing; the sample rate and the Ztx instance change only while processing is
        suspended.
    */
    class RenderVoice : public juce::SynthesiserVoice,
                        public DSP::PitchSpeedShifter
    {
    public:
        /** The voice's grid: pitch, glide, the pitch envelope and the modulation are worked
            out once per sub-block of this many samples, counted from the note's start. The
            host's blocks and the synthesiser's splits at events only cut the sub-blocks into
            parts, so the output does not depend on the host's block size. */
        static constexpr int subBlockSize = 128;

        RenderVoice (SynthesizerWithLegatoDetection* synth, NoteVoice* owner);
        ~RenderVoice() override;

        bool canPlaySound (juce::SynthesiserSound*) override;
        void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
        void stopNote (float velocity, bool allowTailOff) override;
        bool isVoiceActive() const override;
        /** Sounding, or silent but not yet at the end of its sub-block: it is to be rendered. */
        bool isRendering() const noexcept           { return isVoiceActive() || subBlockPosition != 0; }
        void pitchWheelMoved (int value) override;
        void controllerMoved (int, int) override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
        using juce::SynthesiserVoice::renderNextBlock;
        void setCurrentPlaybackSampleRate (double newRate) override;

        /** The next startNote continues the sounding note (legato). */
        void notifyNextNoteOnIsLegato() noexcept    { nextNoteOnIsLegato = true; }
        /** Where the next note's glide starts, in semitones. */
        void setCurrentMidiPitch (int pitch) noexcept { currentPitch = (float) pitch; }
        /** The voice re-reads its smoothed parameters at its next block. */
        void smoothParameterChanged() noexcept      { parametersChanged = true; }
        void setCurrentPositionInfo (const juce::AudioPlayHead::CurrentPositionInfo&);

        /** Back to silence at once: envelopes idle, no region, no pending note. */
        void clearVoice();

        /** Makes (or re-makes) the time-stretch instance for a sample rate; destroys it. */
        void createZtxInstance (double sampleRate);
        void safeDestroyZtxInstance();
        bool hasZtxInstance() const noexcept        { return ztxInstance != nullptr; }

        /** The sample reader: up to count frames of the region's sample into destination[0]
            and destination[1], in its loop mode; answers how many. */
        static long readSamplesForPitchShifting (float** destination, long count, void* voice);

        Preset::Region* getRegion() const noexcept  { return region; }
        int getReadPosition() const noexcept        { return readPosition; }
        int getCurrentNote() const noexcept         { return currentNote; }
        const Envelope& getAmplitudeEnvelope() const noexcept { return amplitudeEnvelope; }
        const VoiceParameters& getVoiceParameters() const noexcept { return voiceParams; }

        /** A tempo-synced LFO's note-length exponent for a normalised rate: 1 - trunc(6x). */
        static int getTremoloNotePowerOf2 (float x) noexcept;

    protected:
        int grabSamplesToProcess (float** destination, int maximum) override;

    private:
        void updatePortamento (bool noteStart);
        void cookSpreadValues();
        void updatePitchWheelFactor (int value);
        float getCurrLfo1Depth() const noexcept;
        void updateLfos();
        void updateLfo (DSP::TempoSyncedWaveTableOscillator&, int syncTypeParam, int rateParam, int depthParam, int waveformParam);
        float getNumNotesValueFromLfo (int syncTypeParam, int rateParam) const;
        void applyModulation (float lfo1Value, float lfo2Value);
        void readSmoothedParameters();
        void restartEnvelopesAndFilter();
        void startQuickFadeOut();
        float modulatedPitch() const noexcept;

        // The steps of one sub-block of renderNextBlock, in their order: those of its start,
        // then, for each part of it that a call renders, the source and the shaping.
        void beginSubBlock();
        void modulateSubBlock (int numSamples);
        void stepPitchEnvelope (int numSamples);
        void setSubBlockPitch();
        void glide (int numSamples);
        int readSource (int numSamples);
        void shapeSubBlock (int numProduced, int numSamples, int numOutputChannels);
        void addSubBlockTo (juce::AudioBuffer<float>& output, int position, int numSamples) const;

        SynthesizerWithLegatoDetection* const synth;
        NoteVoice* const noteVoice;

        bool nextNoteOnIsLegato = false;
        void* ztxInstance = nullptr;
        Preset::Region* region = nullptr;
        Preset* preset = nullptr;
        VoiceParameters voiceParams;
        int readPosition = 0;
        float noteVelocity = 0.0f;
        float velocityGain = 0.0f;
        int currentNote = 0;
        float previousPitch = 60.0f, currentPitch = 60.0f, targetPitch = 60.0f;
        float portamentoRate = 0.0f;
        bool portamentoOccured = false;
        Envelope portamentoEnvelope, pitchEnvelope, amplitudeEnvelope;
        float pitchEnvelopeSemitones = 0.0f;
        double previousPitchWheelFactor = 1.0, pitchWheelFactor = 1.0, staticPitchFactor = 1.0,
               portamentoPitchFactor = 32.0, basePitchFactor = 1.0;
        int loopsRemaining = 0;
        bool parametersChanged = false;
        int smoothingLength = 0;
        VoiceFilter filter;
        DSP::TempoSyncedWaveTableOscillator lfo1, lfo2;
        DSP::Panner panner;
        float spreadValue = 0.0f;
        bool pendingNote = false;
        int pendingNoteNumber = 0;
        float pendingVelocity = 0.0f;
        juce::SynthesiserSound* pendingSound = nullptr;

        // Where the voice is in its sub-block: samples of it rendered so far (0 at its start).
        int subBlockPosition = 0;
        float lfo1Values[subBlockSize] = {}, lfo2Values[subBlockSize] = {};
        float block[2][subBlockSize] = {};

        JUCE_DECLARE_NON_COPYABLE (RenderVoice)
    };
}
