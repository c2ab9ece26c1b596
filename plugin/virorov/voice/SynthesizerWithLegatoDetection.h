#pragma once

#include "plugin/virorov/voice/NoteVoice.h"
#include "plugin/virorov/model/Preset.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

namespace KVVirorov
{
    /**
        The sampler's synthesiser: its sounds are the active preset's regions, its voices 16
        note voices. It replaces the framework's note-on and note-off with its own voice
        choice and a list of held keys, which decides whether a note is played legato and
        where a portamento glide starts, and brings a monophonic voice back to the previous
        key when the last one is released.

        The processor renders it once per block with the active preset it holds for that
        block; between blocks the synthesiser keeps no preset. Notes, rendering and the
        held-key list stay on the audio thread, under the framework's lock, and allocate
        nothing. The mod wheel and the region to show in the waveform view are handed to the
        message thread through atomics: playing never writes into the preset.
    */
    class SynthesizerWithLegatoDetection : public juce::Synthesiser
    {
    public:
        struct NoteInfo
        {
            int noteNumber = 0;
            float velocity = 0.0f;
            int releaseCountdown = -1;     // -1 while held; samples left after a polyphonic release
        };

        static constexpr int numNoteVoices = 16;
        static constexpr int maxHeldNotes = 200;

        /** The synthesiser with its 16 note voices and note stealing on. */
        SynthesizerWithLegatoDetection();
        ~SynthesizerWithLegatoDetection() override;

        /** Renders a block with the MIDI in it, playing the given preset (whose regions are
            the synthesiser's sounds); the caller keeps the preset alive for the call. Without
            a preset, notes are ignored and the voices play on. */
        void renderNextBlock (juce::AudioBuffer<float>& output, const juce::MidiBuffer& midi,
                              int startSample, int numSamples, Preset* activePreset);
        using juce::Synthesiser::renderNextBlock;

        void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
        void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
        void handleMidiEvent (const juce::MidiMessage&) override;

        /** Moves the waveform view's cursor to the next region (after the one shown last) that
            holds the note, when the preset tracks regions in the viewer. */
        void updateDisplayedRegion (int midiNoteNumber);

        /** The region the waveform view should show after the notes played, or -1 before any;
            the editor applies it to "selectedWaveformIndex" on the message thread. */
        int getTrackedRegionIndex() const noexcept  { return trackedRegion.load (std::memory_order_relaxed); }

        /** Passes the host's tempo to the voices' LFOs. */
        void updateCurrentPositionInfo (juce::AudioPlayHead* playHead);

        /** Every sounding voice re-reads its parameters at its next block. Any thread: it only
            raises a flag, which the audio thread hands to the voices when the next block starts
            (the voices' state belongs to the audio thread alone). */
        void smoothParameterChanged() noexcept      { parametersPending.store (true, std::memory_order_release); }

        /** Makes or destroys the Ztx instances of all render voices (processing suspended). */
        void createOrDestroyZtxInstances (double sampleRate, bool create);

        /** The mod wheel: 0..127/128, and whether it has moved since the synthesiser was made
            (until then the parameters routed to it keep their stored values). */
        void setModWheelValue (float value) noexcept;
        float getModWheelValue (bool& hasMoved) const noexcept;
        /** Whether the wheel moved since the last call. */
        bool consumeModWheelChanged() noexcept      { return modWheelChanged.exchange (false); }

        NoteVoice* getNoteVoice (int index) const noexcept { return dynamic_cast<NoteVoice*> (getVoice (index)); }
        int getNumHeldNotes() const noexcept        { return heldNotes.size(); }
        NoteInfo getHeldNote (int index) const noexcept { return heldNotes[index]; }

    protected:
        void renderVoices (juce::AudioBuffer<float>&, int startSample, int numSamples) override;

    private:
        /** A note-on once its voice is chosen: whether it continues a note (legato) and how
            its glide starts. */
        struct NoteStart
        {
            int channel = 0, note = 0;
            float velocity = 0.0f;
            bool polyphonic = false, legato = false, fingered = false;
        };

        // The steps of noteOn.
        NoteVoice* chooseVoice (bool polyphonic, int channel, int note);
        juce::SynthesiserSound* assignRegions (NoteVoice& voice, const NoteStart& start);
        int glideStart (const NoteStart& start);
        int nearestHeldNote (int note) const;
        void holdNote (int note, float velocity);

        juce::Array<NoteInfo, juce::DummyCriticalSection, maxHeldNotes> heldNotes;
        int displayedRegionCursor = 0;
        Preset* currentPreset = nullptr;
        std::atomic<int> trackedRegion { -1 };
        std::atomic<float> modWheelValue { 0.0f };
        std::atomic<bool> modWheelMoved { false }, modWheelChanged { false };
        std::atomic<bool> parametersPending { false };
        juce::Random random;

        JUCE_DECLARE_NON_COPYABLE (SynthesizerWithLegatoDetection)
    };
}
