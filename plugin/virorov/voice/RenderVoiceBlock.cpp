// The render voice's block: modulation, pitch and glide, the source, filter, envelope,
// spread, volume and the region's pan, sub-block by sub-block.

#include "plugin/virorov/voice/RenderVoice.h"

#include "platform/Ztx.h"
#include "plugin/dsp/LedgerNote.h"
#include "plugin/dsp/PanLaw.h"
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
    }

    //==============================================================================
    void RenderVoice::updatePortamento (bool noteStart)
    {
        const auto glides = voiceParams.getBool (P::portamento)
                         && (voiceParams.getBool (P::polyphony) || ! voiceParams.getBool (P::portamentoFingered) || nextNoteOnIsLegato);

        if (! glides)
        {
            currentPitch = targetPitch;

            if (noteStart)
                portamentoOccured = false;

            return;
        }

        const auto up = targetPitch > currentPitch;
        const auto timeParam = up ? P::portamentoAttackTime : P::portamentoReleaseTime;
        const auto curveParam = up ? P::portamentoAttackCurve : P::portamentoReleaseCurve;
        const auto t = std::pow (10.0f, 2.0f * voiceParams.getNormalised (timeParam) - 2.0f);
        const auto samples = t * (float) getSampleRate();

        portamentoRate = voiceParams.getBool (P::portamentoIsFixedTime) ? std::abs (currentPitch - targetPitch) / samples
                                                                         : 12.0f / samples;

        const auto time = voiceParams.get (timeParam);
        const auto curve = voiceParams.get (curveParam);

        if (noteStart)
        {
            portamentoEnvelope.startAttackPhase (time, curve);
            portamentoOccured = true;
        }
        else if (portamentoOccured && ! portamentoEnvelope.isReleasing())
        {
            portamentoEnvelope.startRelease (time, curve);
        }
    }

    void RenderVoice::updatePitchWheelFactor (int v)
    {
        float bend = 0.0f;

        if (v >= 8193)
            bend = (float) (v - 8192) / 8191.0f * regionFloat (*region, R::bendUp);
        else if (v <= 8191)
            bend = (float) (8192 - v) / 8192.0f * regionFloat (*region, R::bendDown);

        const auto octaves = (int) voiceParams.get (P::transposeOctave);
        pitchWheelFactor = std::pow (2.0, bend / 12.0 + octaves);
    }

    void RenderVoice::cookSpreadValues()
    {
        float x = 0.0f;

        switch (voiceParams.getInt (P::spreadMode))
        {
            case 0:     x = (float) (currentNote - 60) / 50.0f; break;
            case 1:     x = (float) (currentNote % 12) * 2.0f / 11.0f - 1.0f; break;
            default:    break;
        }

        spreadValue = 3.0f * x;
        panner.setPan (spreadValue * voiceParams.get (P::spread));
    }

    float RenderVoice::getCurrLfo1Depth() const noexcept
    {
        const auto low = voiceParams.get (P::lfo1LowDepth);
        return low + (voiceParams.get (P::lfo1HighDepth) - low) * voiceParams.get (P::lfo1LowHighMix);
    }

    float RenderVoice::getNumNotesValueFromLfo (int syncTypeParam, int rateParam) const
    {
        const auto s = voiceParams.getInt (syncTypeParam);
        const auto power = getTremoloNotePowerOf2 (voiceParams.getNormalised (rateParam));
        return (float) (LedgerNote::getLengthInBars (power, s == 2, s == 3) * 4.0);
    }

    void RenderVoice::updateLfo (DSP::TempoSyncedWaveTableOscillator& lfo, int syncTypeParam, int rateParam,
                                 int depthParam, int waveformParam)
    {
        if (voiceParams.getInt (syncTypeParam) != 0)
        {
            lfo.setRateByNoteValue (getNumNotesValueFromLfo (syncTypeParam, rateParam));
            lfo.setShouldBeTempoSynced (true);
        }
        else
        {
            lfo.setFrequency (voiceParams.get (rateParam));
            lfo.setShouldBeTempoSynced (false);
        }

        lfo.setDepth (voiceParams.get (depthParam));
        lfo.setWaveForm (voiceParams.getInt (waveformParam));
    }

    void RenderVoice::updateLfos()
    {
        updateLfo (lfo2, P::lfo2SyncType, P::lfo2Rate, P::lfo2Depth, P::lfo2Waveform);

        const auto mix = voiceParams.get (P::lfo1LowHighMix);

        if (voiceParams.getBool (P::syncLfo1FrequencyToLfo2Frequency))
        {
            lfo1.setFrequency (lfo2.getFrequency());
        }
        else if (voiceParams.getBool (P::syncLfo1RateModeToLfo2RateMode))
        {
            const auto lo = getNumNotesValueFromLfo (P::lfo1SyncType, P::lfo1LowRate);
            const auto hi = getNumNotesValueFromLfo (P::lfo1SyncType, P::lfo1HighRate);
            lfo1.setShouldBeTempoSynced (true);
            lfo1.setRateByNoteValue (lo + mix * (hi - lo));
        }
        else
        {
            const auto lo = voiceParams.get (P::lfo1LowRate);
            lfo1.setShouldBeTempoSynced (false);
            lfo1.setFrequency (lo + mix * (voiceParams.get (P::lfo1HighRate) - lo));
        }

        lfo1.setDepth (getCurrLfo1Depth());
        lfo1.setWaveForm (voiceParams.getInt (P::lfoWaveForm));
    }

    void RenderVoice::applyModulation (float y1, float y2)
    {
        bool modWheelMoved = false;
        const auto wheel = synth != nullptr ? synth->getModWheelValue (modWheelMoved) : 0.0f;

        for (int p = 0; p < P::numRoutableParams; ++p)
        {
            bool changed = false;

            // An LFO moves all the time: its parameters are re-read every sub-block.
            if (voiceParams.isRouted (p, P::LFO1))
                changed = (voiceParams.modulate (p, y1 * 0.5f + 0.5f), true);
            else if (voiceParams.isRouted (p, P::LFO2))
                changed = (voiceParams.modulate (p, y2 * 0.5f + 0.5f), true);
            else if (voiceParams.isRouted (p, P::ModWheel) && modWheelMoved)
                changed = voiceParams.modulate (p, wheel);
            else if (voiceParams.isRouted (p, P::Velocity))
                changed = voiceParams.modulate (p, noteVelocity);
            else
                changed = voiceParams.unmodulate (p);

            parametersChanged = parametersChanged || changed;
        }
    }

    void RenderVoice::readSmoothedParameters()
    {
        const auto length = (uint32_t) smoothingLength;
        const auto& rp = region->getParams();
        auto& ladder = filter.ladder;

        amplitudeEnvelope.sustainLevel.setValue (rp.getParamValue<float> (R::sustainLevel), length);
        pitchEnvelope.sustainLevel.setValue (rp.getParamValue<float> (R::pitchSustainLevel), length);
        ladder.cutoff.setValue (voiceParams.get (P::filterCutoff), length);
        ladder.resonance.setValue (4.0f * voiceParams.get (P::filterResonance), length);
        ladder.drive.setValue (std::pow (10.0f, 2.0f * voiceParams.get (P::filterSaturation) - 1.0f), length);
        ladder.envelopeAmount.setValue (voiceParams.get (P::filterEnvelopeAmount), length);
        filter.envelope.sustainLevel.setValue (voiceParams.get (P::filterSustainLevel), length);
        filter.envelope.decayTime.setValue (voiceParams.get (P::filterDecayTime), 0);
        filter.envelope.decayCurve.setValue (voiceParams.get (P::filterDecayCurve), 0);
        ladder.outputGain.setValue (voiceParams.get (P::filterGain), length);
        ladder.mode = voiceParams.getInt (P::filterMode);
        ladder.mix = voiceParams.get (P::filterMix);
        panner.setPan (voiceParams.get (P::spread) * spreadValue);
        parametersChanged = false;
    }

    float RenderVoice::modulatedPitch() const noexcept
    {
        // "Pitch" means something only while a source moves it.
        return voiceParams.isRoutedToAny (P::pitch) ? voiceParams.get (P::pitch) : 0.0f;
    }

    //==============================================================================
    // The steps of one sub-block. They run on the audio thread, so they allocate nothing;
    // their per-sample loops stay inside them.

    void RenderVoice::modulateSubBlock (int n)
    {
        lfo1.setDepth (getCurrLfo1Depth());
        lfo1.setWaveForm (voiceParams.getInt (P::lfoWaveForm));
        updatePitchWheelFactor (Preset::pitchWheelValue.load (std::memory_order_relaxed));

        // An LFO's values are read per sample only by a routed volume, and once per sub-block
        // (its last value) by the parameters routed to it; an LFO nobody listens to only moves
        // on, so that it is where it would be when a routing starts.
        const auto runLfo = [n] (DSP::WaveTableOscillator& lfo, float* values, bool perSample, bool used)
        {
            if (perSample)
                lfo.processAudioBuffer (values, n);
            else if (used)
                values[n - 1] = lfo.tickLastOf (n);
            else
                lfo.advance (n);
        };

        runLfo (lfo1, lfo1Values, voiceParams.isRouted (P::volume, P::LFO1), voiceParams.isSourceUsed (P::LFO1));
        runLfo (lfo2, lfo2Values, voiceParams.isRouted (P::volume, P::LFO2), voiceParams.isSourceUsed (P::LFO2));

        applyModulation (lfo1Values[n - 1], lfo2Values[n - 1]);

        if (parametersChanged)
            readSmoothedParameters();
    }

    void RenderVoice::stepPitchEnvelope (int n)
    {
        // The sub-block plays at the pitch the envelope reaches by its end: from
        // "startingPitchOctaveValue" semitones away (envelope at 0) to the played pitch
        // (envelope at 1), and back part of the way as it decays to its sustain level. A
        // released note keeps the pitch it had: with the default start of four octaves down,
        // following the release would make every release dive.
        // Only the sub-block's last value is read: a held, idle or releasing envelope moves
        // on without working out the others.
        pitchEnvelope.skip (n);

        if (pitchEnvelope.isReleasing() || pitchEnvelope.isIdle())
            return;

        pitchEnvelopeSemitones = region->getParams().getParamValue<bool> (R::pitchEnvelopeOn)
                                    ? regionFloat (*region, R::startingPitchOctaveValue) * (1.0f - pitchEnvelope.value)
                                    : 0.0f;
    }

    void RenderVoice::setSubBlockPitch()
    {
        previousPitchWheelFactor = pitchWheelFactor;
        const auto semitones = (double) modulatedPitch() + (double) pitchEnvelopeSemitones;
        const auto factor = portamentoPitchFactor * staticPitchFactor * pitchWheelFactor
                          * (semitones != 0.0 ? std::pow (2.0, semitones / 12.0) : 1.0);

        if (ztxInstance != nullptr)
        {
            // The stretcher reads the sample at its own rate: the rate difference is part
            // of the pitch it must make.
            const auto ztxPitch = (long double) (factor * basePitchFactor);

            if (ZtxGetProperty (Ztx::ZtxPropertyPitchFactor, ztxInstance) != ztxPitch)
                ZtxSetProperty (Ztx::ZtxPropertyPitchFactor, ztxInstance, ztxPitch);
        }

        setPitchFactor ((float) factor);
    }

    void RenderVoice::glide (int n)
    {
        // The new factor takes effect from the next sub-block. An idle envelope (no glide)
        // only stays at 0.
        if (portamentoEnvelope.isIdle())
            portamentoEnvelope.value = 0.0f;
        else
            for (int i = 0; i < n; ++i)
                portamentoEnvelope.nextEnvelopeValue();

        if (currentPitch == targetPitch)
            return;

        const auto gliding = portamentoEnvelope.stage == Envelope::attack || portamentoEnvelope.stage == Envelope::release;
        const auto step = (float) n * portamentoRate * (gliding ? portamentoEnvelope.value : 1.0f);

        if (std::abs (targetPitch - currentPitch) <= step)
            currentPitch = targetPitch;
        else
            currentPitch += targetPitch > currentPitch ? step : -step;

        portamentoPitchFactor = std::pow (2.0, currentPitch / 12.0);
    }

    int RenderVoice::readSource (int n)
    {
        int produced = 0;
        float* channels[2] = { block[0], block[1] };

        if (voiceParams.getBool (P::preserveSampleLength) && ztxInstance != nullptr)
            produced = (int) std::clamp (ZtxProcess (channels, n, ztxInstance), 0L, (long) n);
        else
            produced = std::clamp (readWithPitchShift (channels, n), 0, n);

        for (int c = 0; c < 2; ++c)
            std::fill (block[c] + produced, block[c] + subBlockSize, 0.0f);

        return produced;
    }

    void RenderVoice::shapeSubBlock (int produced, int n, int numOutputChannels)
    {
        filter.process (block, (unsigned int) produced);

        const auto gain = regionFloat (*region, R::gain);

        if (amplitudeEnvelope.stage == Envelope::sustain && amplitudeEnvelope.sustainLevel.remaining == 0)
        {
            // A sustaining envelope holds its level: one gain for the whole sub-block.
            const auto a = amplitudeEnvelope.nextEnvelopeValue() * gain;

            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::multiply (block[c], a, produced);
        }
        else
        {
            // A sustain level being changed glides there sample by sample.
            for (int i = 0; i < produced; ++i)
            {
                amplitudeEnvelope.advanceRamps();
                const auto a = amplitudeEnvelope.nextEnvelopeValue() * gain;
                block[0][i] *= a;
                block[1][i] *= a;
            }
        }

        if (numOutputChannels == 2)
            panner.processStereo (block[0], block[1], produced);

        if (voiceParams.isRoutedToAny (P::volume))
        {
            const auto onLfo1 = voiceParams.isRouted (P::volume, P::LFO1);
            const auto onLfo2 = voiceParams.isRouted (P::volume, P::LFO2);
            const auto fixed = voiceParams.get (P::volume);

            for (int i = 0; i < n; ++i)
            {
                const auto f = onLfo1 ? lfo1Values[subBlockPosition + i] + 1.0f - lfo1.getDepth().current
                             : onLfo2 ? lfo2Values[subBlockPosition + i] + 1.0f - lfo2.getDepth().current
                                      : fixed;
                block[0][i] *= f;
                block[1][i] *= f;
            }
        }
    }

    void RenderVoice::addSubBlockTo (juce::AudioBuffer<float>& output, int position, int n) const
    {
        const auto numOutputChannels = output.getNumChannels();

        if (numOutputChannels == 1)
        {
            output.addFrom (0, position, block[0], n, velocityGain);
            return;
        }

        // The region's own place in the stereo field, on top of the preset's spread: the
        // mixer's pan law, scaled so that a centred region keeps its level, or an imported
        // SFZ instrument's equal-power law.
        const auto pan = std::clamp (regionFloat (*region, R::pan), -1.0f, 1.0f);

        if (region->getLevel().isEqualPowerPan())
        {
            const auto sides = RegionLevel::equalPowerGains (pan);
            output.addFrom (0, position, block[0], n, velocityGain * sides.left);
            output.addFrom (1, position, block[1], n, velocityGain * sides.right);
            return;
        }

        const auto gains = DSP::panLaw (pan);
        const auto centre = DSP::panLaw (0.0f).left;

        if (numOutputChannels > 1)
        {
            output.addFrom (0, position, block[0], n, velocityGain * gains.left / centre);
            output.addFrom (1, position, block[1], n, velocityGain * gains.right / centre);
        }
    }

    void RenderVoice::beginSubBlock()
    {
        // The routing and the LFOs' rates and depths are taken afresh for each sub-block of
        // the voice's grid, never per host block: a depth glide restarted at a host block's
        // start would make the output depend on where the host cuts its blocks.
        voiceParams.cacheRouting();
        updateLfos();

        modulateSubBlock (subBlockSize);
        stepPitchEnvelope (subBlockSize);
        setSubBlockPitch();
        glide (subBlockSize);
    }

    void RenderVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
    {
        auto position = startSample;
        auto remaining = numSamples;

        while (remaining > 0)
        {
            // A note waiting for the fade-out of the one before starts on the grid: at the
            // first sub-block boundary after the fade ended.
            if (subBlockPosition == 0 && amplitudeEnvelope.isIdle() && pendingNote)
                startNote (pendingNoteNumber, pendingVelocity, pendingSound, 0);

            // A voice that has fallen silent stops at the end of its sub-block, wherever the
            // host's block ends: what it leaves behind for its next note (the LFOs' depth, the
            // source's and the stretcher's state) is then the same at every block size.
            if (subBlockPosition == 0 && ! isVoiceActive())
                return;

            if (region == nullptr || preset == nullptr)
                return;

            if (subBlockPosition == 0)
                beginSubBlock();

            // The part of the sub-block inside this call: the host's block, or the
            // synthesiser's split at an event, may end anywhere in it, and the next call
            // goes on with the same pitch and modulation.
            const auto n = std::min (remaining, subBlockSize - subBlockPosition);
            const auto produced = readSource (n);

            if (produced > 0)
            {
                shapeSubBlock (produced, n, output.getNumChannels());
                addSubBlockTo (output, position, n);
            }

            subBlockPosition = (subBlockPosition + n) % subBlockSize;

            if (produced < n)
                clearVoice();   // the sample is over

            position += n;
            remaining -= n;
        }
    }
}
