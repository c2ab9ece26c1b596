#pragma once

#include "plugin/virorov/voice/RenderVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace KVVirorov
{
    class SynthesizerWithLegatoDetection;

    /**
        One played key. At note-on the synthesiser fills regions with every region that
        accepts the note (at most ten), and the note voice starts one render voice per region.

        The framework's note number stays set after the render voices have fallen silent, so
        whether a note voice is free is judged by isCurrentlyRendering(), never by
        isVoiceActive().
    */
    class NoteVoice : public juce::SynthesiserVoice
    {
    public:
        static constexpr int maxRegions = 10;

        explicit NoteVoice (SynthesizerWithLegatoDetection& synth);
        ~NoteVoice() override;

        bool canPlaySound (juce::SynthesiserSound*) override { return true; }
        void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int pitchWheel) override;
        void stopNote (float velocity, bool allowTailOff) override;
        void pitchWheelMoved (int value) override;
        void controllerMoved (int, int) override {}
        void renderNextBlock (juce::AudioBuffer<float>&, int startSample, int numSamples) override;
        using juce::SynthesiserVoice::renderNextBlock;
        void setCurrentPlaybackSampleRate (double newRate) override;

        bool isCurrentlyRendering() const;
        /** Audio thread: the sounding render voices re-read their parameters at their next block. */
        void smoothParameterChanged();
        void setCurrentPositionInfo (const juce::AudioPlayHead::CurrentPositionInfo&);

        /** Silences every render voice at once and lets go of the note's sound (the message
            thread calls it, with processing suspended, before the sounds are replaced). */
        void forceSettle();

        /** The regions of the coming note; the synthesiser fills it before startNote. */
        juce::Array<Preset::Region*>& getRegions() noexcept     { return regions; }
        RenderVoice* getRenderVoice (int index) const noexcept  { return renderVoiceList[index]; }

    private:
        juce::Array<Preset::Region*> regions;
        juce::OwnedArray<RenderVoice> renderVoiceList;

        JUCE_DECLARE_NON_COPYABLE (NoteVoice)
    };
}
