#pragma once

#include "plugin/dsp/AnalogueFilter.h"
#include "plugin/dsp/Envelope.h"

namespace KVVirorov
{
    /**
        The filter of one render voice: the analogue ladder with its own envelope, driven a
        block at a time. Per frame the filter's ramps and the envelope's ramps move one sample
        on, the envelope gives its next value, the cut-off moves with it by the envelope
        amount, and both channels pass the ladder unless the mode is off (mode 1 low-pass,
        2 high-pass, 3 neither response). With the mode off the envelope still runs, so
        switching the filter on mid-note continues it where it is.

        Allocates nothing; lives on the audio thread.
    */
    class VoiceFilter
    {
    public:
        explicit VoiceFilter (float sampleRate) : ladder (sampleRate)
        {
            envelope.setSampleRate (sampleRate);
        }

        /** The sample rate of the ladder and of the envelope. */
        void setSampleRate (float sampleRate) noexcept
        {
            ladder.setSampleRate (sampleRate);
            envelope.setSampleRate (sampleRate);
        }

        void clearState() noexcept { ladder.clearState(); }

        template <int blockSize>
        void process (float (&block)[2][blockSize], unsigned int numSamples) noexcept
        {
            if (numSamples == 0 || envelope.sampleRate == 0.0f)
                return;

            if (numSamples > (unsigned int) blockSize)
                numSamples = (unsigned int) blockSize;

            if (ladder.mode == 0)
            {
                // Off: nothing is filtered and no value is read, but the ramps and the
                // envelope move on as they would, so switching the filter on mid-note
                // continues them where they are.
                for (auto* ramp : { &ladder.cutoff, &ladder.resonance, &ladder.drive, &ladder.envelopeAmount, &ladder.outputGain })
                    ramp->advanceBy (numSamples);

                envelope.skip ((int) numSamples);
                return;
            }

            for (unsigned int i = 0; i < numSamples; ++i)
            {
                ladder.cutoff.advance();
                ladder.resonance.advance();
                ladder.drive.advance();
                ladder.envelopeAmount.advance();
                envelope.advanceRamps();
                ladder.outputGain.advance();

                // The coefficient (an exponential) is worked out again only when what it
                // depends on moved.
                const auto e = envelope.nextEnvelopeValue();
                const auto mode = ladder.mode;
                const auto g = coefficientFor (e);
                const auto gain = ladder.outputGain.current;
                const auto highPassWeight = mode == 2 ? gain : 0.0f;
                const auto lowPassWeight = mode == 1 ? gain : 0.0f;
                ladder.processStereo (highPassWeight, lowPassWeight, block[0][i], block[1][i], g,
                                      ladder.channelStates[0], ladder.channelStates[1]);
            }
        }

        AnalogueFilter ladder;
        Envelope envelope;

    private:
        /** The ladder's coefficient for an envelope value; the last one is kept, since the
            cut-off and the envelope stand still most of the time. With an envelope amount of
            0 the envelope's value does not enter it. */
        float coefficientFor (float e) noexcept
        {
            const auto c = ladder.cutoff.current, a = ladder.envelopeAmount.current;

            if (! (c == lastCutoff && a == lastAmount && (a == 0.0f || e == lastEnvelope) && ladder.getSampleRate() == lastRate))
            {
                lastCoefficient = ladder.coefficient (e);
                lastCutoff = c;
                lastAmount = a;
                lastEnvelope = e;
                lastRate = ladder.getSampleRate();
            }

            return lastCoefficient;
        }

        float lastCutoff = -1.0f, lastAmount = 0.0f, lastEnvelope = 0.0f, lastRate = 0.0f, lastCoefficient = 0.0f;
    };
}
