#pragma once

#include "plugin/dsp/LinearRamp.h"
#include "plugin/dsp/Saturation.h"

/**
    A four-stage transistor-ladder model: a saturation between the stages, resonance fed back
    from the last stage, a low-pass output (the last stage) or a high-pass one (the ladder's
    input, drive-normalised). It runs at twice the host rate: each host sample is split into an
    interpolated half-sample and the sample itself, both pass the ladder, and a half-band
    decimator brings the result back, three samples behind the dry signal.

    The owner steps the ramps once per sample position, computes the coefficient for that
    position (coefficient()) and runs processSample on each channel with that channel's State
    (processStereo on a pair).
    Nothing here allocates.
*/
class AnalogueFilter
{
public:
    /** One channel's memory: sixteen floats, all zero when created. */
    struct State
    {
        float history[4] = {};              // input history, [0] newest

        struct Stage
        {
            float out = 0.0f;               // the stage's output
            float sat = 0.0f;               // its saturated value from the last update
        };

        Stage stages[4];
        float accumulator[4] = {};          // the decimator's output accumulator

        void clear() noexcept { *this = State(); }
    };

    explicit AnalogueFilter (float sampleRate);

    /** The sample rate the coefficient is computed for (the host rate; the ladder runs at
        twice it). */
    void setSampleRate (float sampleRate) noexcept;
    float getSampleRate() const noexcept            { return sampleRate; }

    /** The one-pole coefficient of the oversampled ladder for the current cut-off, moved by
        the envelope amount times an envelope value e (towards 20 kHz for a positive amount,
        towards 20 Hz for a negative one). */
    float coefficient (float envelopeValue) const noexcept;

    /** Filters one sample of one channel in place. The owner passes the output gain as the
        low-pass weight (and 0 as the high-pass weight) for the low-pass response, the reverse
        for the high-pass one. */
    void processSample (float highPassGain, float lowPassGain, float& sample, float coefficient, State& state) const noexcept;

    /** processSample on a left and a right sample at once (the same arithmetic per channel,
        worked side by side). */
    void processStereo (float highPassGain, float lowPassGain, float& left, float& right, float coefficient,
                        State& leftState, State& rightState) const noexcept;

    /** The parameters of one sample position for processStereoRun: drive G, resonance k,
        the coefficient and the two output weights. */
    struct SamplePosition
    {
        float drive, resonance, coefficient, highPassGain, lowPassGain;
    };

    /** processStereo over a run of sample positions, with the two channels' states kept in
        registers from the first position to the last (the same arithmetic as processStereo,
        bit for bit). */
    void processStereoRun (const SamplePosition* positions, float* left, float* right, int numSamples,
                           State& leftState, State& rightState) const noexcept;

    /** processSample over a run of sample positions. */
    void processRun (const SamplePosition* positions, float* samples, int numSamples, State& state) const noexcept;

    /** Zeroes both inline channel states. */
    void clearState() noexcept;

    LinearRamp cutoff;              // Hz
    LinearRamp resonance;           // feedback factor k, 0 to 4
    LinearRamp drive;               // input drive G, 0.1 to 10
    LinearRamp envelopeAmount;      // -1 to 1
    LinearRamp outputGain;          // linear gain of the filtered output
    float mix = 1.0f;               // share of the filtered signal, 1 = filtered only
    int mode = 0;                   // 0 off, 1 low-pass, 2 high-pass
    State channelStates[2];         // a sampler voice's left and right channel

private:
    float sampleRate;
};
