/*
 * Starts, stops and clears one region's playback for one key, and passes a new sample rate on to
 * the parts that depend on it. The amplitude envelope is the master state: it decides whether the
 * voice counts as active, whether a new note starts at once or waits as the pending note, and
 * whether a stop fades or clears. startNote derives gain and pitch factors from key and region,
 * then fades back in for legato or restarts envelopes, filter and LFOs. A legato change relies on
 * order: the flag is set first, stopNote reads it, and startNote reads and then clears it.
 */
#include "plugin/virorov/voice/RenderVoice.h"

#include "platform/Ztx.h"
#include "plugin/virorov/voice/NoteVoice.h"
#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/model/Sample.h"
#include "plugin/virorov/voice/RegionParam.h"
#include "plugin/virorov/voice/SynthesizerWithLegatoDetection.h"

#include <algorithm>
#include <cmath>

namespace KVVirorov
{
    namespace
    {
        using P = Preset;
        using R = Preset::Region;
        using uchar = unsigned char;
        using uint = unsigned int;
    }

    RenderVoice::RenderVoice (SynthesizerWithLegatoDetection* owningSynth, NoteVoice* owner)
        : synth (owningSynth),
          noteVoice (owner),
          filter ((float) getSampleRate()),
          lfo1 ((float) getSampleRate()),
          lfo2 ((float) getSampleRate()),
          panner ((float) getSampleRate())
    {
        for (auto* envelope : { &portamentoEnvelope, &pitchEnvelope, &amplitudeEnvelope })
            envelope->setSampleRate ((float) getSampleRate());

        // Ten milliseconds in samples, cut to a whole number: 441 at 44100 Hz.
        smoothingLength = (int) (0.01 * getSampleRate());
        init (2, 512);
    }

    RenderVoice::~RenderVoice()
    {
        // The instance is held as a bare void pointer, so nothing else would release it with the
        // voice.
        safeDestroyZtxInstance();
    }

    bool RenderVoice::canPlaySound (juce::SynthesiserSound* sound)
    {
        return dynamic_cast<R*> (sound) != nullptr;
    }

    bool RenderVoice::isVoiceActive() const
    {
        // A waiting note counts as activity, so the voice does not look free between the end of
        // the fade and the start of that note.
        return ! amplitudeEnvelope.isIdle() || pendingNote;
    }

    void RenderVoice::pitchWheelMoved (int value)
    {
        // The wheel position is shared by all voices through the preset class, so a note started
        // later picks up the last position from there and not from its own argument. Relaxed order
        // suffices because no other data is published with it.
        Preset::pitchWheelValue.store (value, std::memory_order_relaxed);
    }

    // Truncation makes steps: 0 gives 1, 0.25 gives 0 (1.5 cut to 1), 0.5 gives -2 and 1 gives -5.
    int RenderVoice::getTremoloNotePowerOf2 (float x) noexcept
    {
        return 1 - (int) (6.0f * x);
    }

    void RenderVoice::setCurrentPositionInfo (const juce::AudioPlayHead::CurrentPositionInfo& info)
    {
        lfo1.setTempo (info.bpm);
        lfo2.setTempo (info.bpm);
    }

    //==============================================================================
    void RenderVoice::startNote (int note, float velocity, juce::SynthesiserSound* sound, int)
    {
        auto* newRegion = dynamic_cast<R*> (sound);

        if (newRegion == nullptr)
            return;

        // Only one note can wait; a second one during the fade overwrites it. This return leaves
        // the legato flag set, so the delayed start still sees it.
        if (! amplitudeEnvelope.isIdle())
        {
            // Still fading out: the note starts in the first block after the fade.
            pendingNote = true;
            pendingNoteNumber = note;
            pendingVelocity = velocity;
            pendingSound = sound;
            return;
        }

        pendingNote = false;
        pendingSound = nullptr;

        if (newRegion->getPreset() == nullptr || newRegion->getSample() == nullptr)
            return;

        // The note's grid of sub-blocks starts here, wherever the host's block stands.
        subBlockPosition = 0;

        region = newRegion;
        // The region remembers the last voice started on it; clearVoice relies on this to tell
        // whether the link is still its own.
        region->setVoice (this);
        preset = region->getPreset();
        voiceParams.setPreset (preset);
        noteVelocity = velocity;

        // Velocity is fixed for the note, so its routings are applied here. The modulate call
        // stands left of the "or" so that it runs for every routed parameter, even after one has
        // reported a change.
        for (int p = 0; p < P::numRoutableParams; ++p)
            if (voiceParams.isRouted (p, P::Velocity))
                parametersChanged = voiceParams.modulate (p, velocity) || parametersChanged;

        if (ztxInstance != nullptr)
            ZtxReset (Ztx::ZtxResetClear, ztxInstance);

        reset();
        pitchWheelMoved (Preset::pitchWheelValue.load (std::memory_order_relaxed));

        velocityGain = region->getLevel().gainForVelocity (velocity);
        currentNote = note;
        loopsRemaining = (int) region->getParams().getParamValue<uint> (R::loopCount);

        // Sample frames per output sample: a 22050 Hz sample on a 44100 Hz host gives 0.5.
        basePitchFactor = region->getSample()->getSampleRate() / getSampleRate();

        // The negated test also catches NaN, which a plain "less or equal" would let through to
        // the division below.
        if (! (basePitchFactor > 0.0))
            basePitchFactor = 1.0;

        if (ztxInstance != nullptr)
            ZtxSetProperty (Ztx::ZtxPropertyTimeFactor, ztxInstance, 1.0L / basePitchFactor);

        setBasePitchFactor ((float) basePitchFactor);

        const auto keyTrack = regionFloat (*region, R::pitchKeyTrack);
        const auto rootKey = (float) region->getParams().getParamValue<uchar> (R::rootKey);
        // The old pitch is kept as the point a palindrome glide returns to on release.
        previousPitch = currentPitch;
        targetPitch = (float) note * keyTrack;
        updatePortamento (true);

        // Gain rises or falls with distance from the root key, held between 0 and 2. With root 60
        // and tracking 0.05, key 72 gives 1.6, while key 36 gives -0.2 and so 0.
        velocityGain *= std::clamp (((float) note - rootKey) * regionFloat (*region, R::velocityKeyTrack) + 1.0f, 0.0f, 2.0f);

        // Key and root are split over two factors so that a glide changes only the first. With
        // full tracking, key 72 reached and root 60, they are 64 and 1/32, whose product 2 is one
        // octave up.
        portamentoPitchFactor = std::pow (2.0, currentPitch / 12.0);
        staticPitchFactor = std::pow (2.0, (regionFloat (*region, R::transpose) + regionFloat (*region, R::fineTune)
                                             - rootKey * keyTrack) / 12.0);

        filter.clearState();
        filter.ladder.mix = voiceParams.get (P::filterMix);

        const auto continueLegato = voiceParams.getBool (P::legato) && nextNoteOnIsLegato;

        // The fade-in path skips the restart, so read position, filter envelope and LFOs stay as
        // they stand.
        if (continueLegato && amplitudeEnvelope.quickFade)
            amplitudeEnvelope.startQuickFadeIn();
        else if (! continueLegato || amplitudeEnvelope.isIdle())
            restartEnvelopesAndFilter();   // a legato note on a silent voice starts like any other

        // The flag holds for one start only.
        nextNoteOnIsLegato = false;
    }

    void RenderVoice::restartEnvelopesAndFilter()
    {
        const auto& rp = region->getParams();
        readPosition = (int) rp.getParamValue<uint> (R::start);

        amplitudeEnvelope.sustainLevel.setValue (rp.getParamValue<float> (R::sustainLevel), 0);
        amplitudeEnvelope.decayTime.setValue (rp.getParamValue<float> (R::decayTime_sec), 0);
        amplitudeEnvelope.decayCurve.setValue (rp.getParamValue<float> (R::decayCurve), 0);
        pitchEnvelope.sustainLevel.setValue (rp.getParamValue<float> (R::pitchSustainLevel), 0);
        pitchEnvelope.decayTime.setValue (rp.getParamValue<float> (R::pitchDecayTime_sec), 0);
        pitchEnvelope.decayCurve.setValue (rp.getParamValue<float> (R::pitchDecayCurve), 0);

        auto& ladder = filter.ladder;
        ladder.cutoff.setValue (voiceParams.get (P::filterCutoff), 0);
        // Resonance alone is given the smoothing length; the other values set here pass 0.
        ladder.resonance.setValue (4.0f * voiceParams.get (P::filterResonance), (uint32_t) smoothingLength);
        // Exponential scale: saturation 0 gives a drive of 0.1, 0.5 gives 1 and 1 gives 10.
        ladder.drive.setValue (std::pow (10.0f, 2.0f * voiceParams.get (P::filterSaturation) - 1.0f), 0);
        ladder.envelopeAmount.setValue (voiceParams.get (P::filterEnvelopeAmount), 0);
        filter.envelope.sustainLevel.setValue (voiceParams.get (P::filterSustainLevel), 0);
        filter.envelope.decayTime.setValue (voiceParams.get (P::filterDecayTime), 0);
        filter.envelope.decayCurve.setValue (voiceParams.get (P::filterDecayCurve), 0);
        ladder.outputGain.setValue (voiceParams.get (P::filterGain), 0);
        ladder.mode = voiceParams.getInt (P::filterMode);

        cookSpreadValues();
        // Everything has just been read, velocity modulation included, so no further re-read is
        // due.
        parametersChanged = false;

        amplitudeEnvelope.startAttackPhase (rp.getParamValue<float> (R::attackTime_sec), rp.getParamValue<float> (R::attackCurve));
        pitchEnvelope.resetToIdle();
        pitchEnvelope.startAttackPhase (rp.getParamValue<float> (R::pitchAttackTime_sec), rp.getParamValue<float> (R::pitchAttackCurve));
        filter.envelope.startAttackPhase (voiceParams.get (P::filterAttackTime), voiceParams.get (P::filterAttackCurve));

        lfo1.reset();
        lfo2.reset();
    }

    void RenderVoice::stopNote (float, bool allowTailOff)
    {
        if (! isVoiceActive())
            return;

        if (region == nullptr || preset == nullptr)
        {
            clearVoice();
            return;
        }

        // Checked before the tail-off, so a legato change overrides one-shot mode and the normal
        // release. The flag stays set for the startNote that follows.
        if (nextNoteOnIsLegato)
        {
            if (voiceParams.getBool (P::legato))
            {
                amplitudeEnvelope.startQuickFadeOutAndFadeIn();
                return;
            }

            startQuickFadeOut();
            return;
        }

        if (allowTailOff)
        {
            const auto& rp = region->getParams();

            if (rp.getParamValue<int> (R::loopMode) == R::OneShot)
                return;     // a one-shot plays on to its end

            // A repeated stop must not begin the release again; the same guard protects the other
            // two envelopes.
            if (! amplitudeEnvelope.isReleasing())
                amplitudeEnvelope.startRelease (rp.getParamValue<float> (R::releaseTime_sec), rp.getParamValue<float> (R::releaseCurve));

            if (! filter.envelope.isReleasing())
                filter.envelope.startRelease (voiceParams.get (P::filterReleaseTime), voiceParams.get (P::filterReleaseCurve));

            if (rp.getParamValue<bool> (R::pitchEnvelopeReleaseEnabled) && ! pitchEnvelope.isReleasing())
                pitchEnvelope.startRelease (rp.getParamValue<float> (R::pitchReleaseTime_sec), rp.getParamValue<float> (R::pitchReleaseCurve));

            if (voiceParams.getBool (P::portamentoPalindrome))
            {
                // Glides back during the release: a note that went from 60 to 72 heads for 60
                // again.
                targetPitch = previousPitch;
                updatePortamento (false);
            }

            return;
        }

        // Active with an idle envelope means only a pending note is left; clearing cancels it
        // before it sounds.
        if (amplitudeEnvelope.isIdle())
        {
            clearVoice();
            return;
        }

        startQuickFadeOut();
    }

    void RenderVoice::startQuickFadeOut()
    {
        amplitudeEnvelope.startQuickFadeOut();
        filter.envelope.startQuickFadeOut();
    }

    void RenderVoice::clearVoice()
    {
        for (auto* envelope : { &amplitudeEnvelope, &pitchEnvelope, &portamentoEnvelope, &filter.envelope })
            envelope->resetToIdle();

        // Another voice may have started this region since, and its link must survive.
        if (region != nullptr && region->getVoice() == this)
            region->setVoice (nullptr);

        region = nullptr;
        preset = nullptr;
        voiceParams.setPreset (nullptr);
        readPosition = 0;
        pitchEnvelopeSemitones = 0.0f;
        // A position other than 0 would keep isRendering true for a voice that has no region left.
        subBlockPosition = 0;

        // The pending note's sound may not outlive the synthesiser's sound list.
        pendingNote = false;
        pendingSound = nullptr;

        lfo1.reset();
        lfo2.reset();
        clearCurrentNote();
    }

    void RenderVoice::setCurrentPlaybackSampleRate (double newRate)
    {
        // The base class goes first, so that getSampleRate already answers the new rate in the
        // steps below.
        juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

        if (ztxInstance != nullptr)
            createZtxInstance (newRate);

        init (2, 512);

        if (region != nullptr && region->getSample() != nullptr && newRate > 0.0)
        {
            // A region still held needs its ratio again: a 44100 Hz sample goes from 1 to 0.5 when
            // the host moves from 44100 to 88200 Hz.
            basePitchFactor = region->getSample()->getSampleRate() / newRate;

            if (ztxInstance != nullptr)
                ZtxSetProperty (Ztx::ZtxPropertyTimeFactor, ztxInstance, 1.0L / basePitchFactor);

            setBasePitchFactor ((float) basePitchFactor);
        }

        smoothingLength = (int) (0.01 * newRate);
        subBlockPosition = 0;

        // Going idle silences a sounding note, as its envelopes were running at the old rate. The
        // glide envelope below takes the new rate without a reset.
        for (auto* envelope : { &amplitudeEnvelope, &pitchEnvelope, &filter.envelope })
        {
            envelope->setSampleRate ((float) newRate);
            envelope->resetToIdle();
        }

        portamentoEnvelope.setSampleRate ((float) newRate);
        filter.setSampleRate ((float) newRate);
        filter.clearState();
        lfo1.setSampleRate ((float) newRate);
        lfo2.setSampleRate ((float) newRate);
    }
}
