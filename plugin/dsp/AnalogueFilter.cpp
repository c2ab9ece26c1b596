#include "plugin/dsp/AnalogueFilter.h"

#include <cmath>

#if defined (__SSE2__)
 #include <emmintrin.h>
 #define KV_LADDER_SSE 1
#endif

AnalogueFilter::AnalogueFilter (float rate)
    : outputGain (1.0f), sampleRate (rate)
{
}

void AnalogueFilter::setSampleRate (float rate) noexcept
{
    sampleRate = rate;
}

float AnalogueFilter::coefficient (float envelopeValue) const noexcept
{
    const float c = cutoff.current;
    const float a = envelopeAmount.current;
    const float fc = a >= 0.0f ? c + a * envelopeValue * (20000.0f - c)
                               : c + a * envelopeValue * (c - 20.0f);

    // The ladder runs at twice the host rate.
    const double k = std::exp ((double) (fc * -6.2831855f) / (2.0 * (double) sampleRate));
    return (float) (1.0 - k);
}

namespace
{
    // One channel sample through the ladder. Inlined into the callers, so that the two
    // channels of processStereo, which depend on nothing of each other, overlap in the
    // processor instead of one waiting for the other's chain of divisions.
    [[gnu::always_inline]] inline void runLadder (float G, float k, float m, float hp, float lp, float& sample,
                                                  float g, AnalogueFilter::State& state) noexcept
    {
        const float d = sample;

        auto& history = state.history;
        history[3] = history[2];
        history[2] = history[1];
        history[1] = history[0];
        history[0] = d;

        // The half-sample between history[2] and history[1], interpolated from four samples.
        const float h = 0.5625f * (history[1] + history[2]) - 0.0625f * (history[0] + history[3]);

        // First pass: the half-sample, from the stored stages. Each stage's input is the stage
        // before it, so its saturation is the one just worked out for that stage.
        float y[4], s[4];
        const float u1 = G * h - k * state.stages[3].out;
        float saturatedInput = DSP::saturateFloat (u1);

        for (int n = 0; n < 4; ++n)
        {
            y[n] = state.stages[n].out + g * (saturatedInput - state.stages[n].sat);
            s[n] = DSP::saturateFloat (y[n]);
            saturatedInput = s[n];
        }

        const float o1 = hp * u1 + lp * y[3];

        // Second pass: the older whole sample, from the first pass's values.
        const float u2 = G * history[2] - k * y[3];
        saturatedInput = DSP::saturateFloat (u2);

        for (int n = 0; n < 4; ++n)
        {
            const float yn = y[n] + g * (saturatedInput - s[n]);
            state.stages[n].out = yn;
            state.stages[n].sat = DSP::saturateFloat (yn);
            saturatedInput = state.stages[n].sat;
        }

        const float o2 = hp * u2 + lp * state.stages[3].out;

        // Half-band decimation back to the host rate.
        const float a = G != 0.0f ? o1 / G : 0.0f;
        const float b = G != 0.0f ? o2 / G : 0.0f;

        auto& acc = state.accumulator;
        acc[0] += -a / 16.0f;
        acc[1] += b + 9.0f * a / 16.0f;
        acc[2] += 9.0f * a / 16.0f;
        acc[3] += -a / 16.0f;

        const float w = 0.5f * acc[0];
        sample = m * w + (1.0f - m) * d;

        acc[0] = acc[1];
        acc[1] = acc[2];
        acc[2] = acc[3];
        acc[3] = 0.0f;
    }
}

void AnalogueFilter::processSample (float hp, float lp, float& sample, float g, State& state) const noexcept
{
    runLadder (drive.current, resonance.current, mix, hp, lp, sample, g, state);
}

void AnalogueFilter::processStereo (float hp, float lp, float& left, float& right, float g,
                                    State& leftState, State& rightState) const noexcept
{
    runLadder (drive.current, resonance.current, mix, hp, lp, left, g, leftState);
    runLadder (drive.current, resonance.current, mix, hp, lp, right, g, rightState);
}

void AnalogueFilter::processRun (const SamplePosition* positions, float* samples, int numSamples,
                                 State& state) const noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto& p = positions[i];
        runLadder (p.drive, p.resonance, mix, p.highPassGain, p.lowPassGain, samples[i], p.coefficient, state);
    }
}

void AnalogueFilter::processStereoRun (const SamplePosition* positions, float* left, float* right, int numSamples,
                                       State& leftState, State& rightState) const noexcept
{
#if KV_LADDER_SSE
    // Lane 0 carries the left channel, lane 1 the right one. Every operation below is the one
    // runLadder does, in the same order and without fused multiply-adds, so each lane rounds
    // as the scalar code does and the results are the same bits.
    const auto pack = [] (float l, float r) noexcept { return _mm_setr_ps (l, r, 0.0f, 0.0f); };
    const auto lane1 = [] (__m128 v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); };

    const __m128 c27 = _mm_set1_ps (27.0f), c9 = _mm_set1_ps (9.0f), ninth = _mm_set1_ps (1.0f / 9.0f);
    const __m128 squareLimit = _mm_set1_ps (1.0e36f);

    // DSP::saturateFloat on both lanes: the curve where the square stays below 1e36, v / 9
    // elsewhere. The test is decided beside the division, and the blend, which would lengthen
    // the chain of dependent operations every sample waits for, is taken only when needed.
    const auto saturate = [&] (__m128 v) noexcept
    {
        const __m128 v2 = _mm_mul_ps (v, v);
        const __m128 inRange = _mm_cmplt_ps (v2, squareLimit);
        const __m128 curve = _mm_div_ps (_mm_mul_ps (v, _mm_add_ps (v2, c27)), _mm_add_ps (_mm_mul_ps (c9, v2), c27));

        if (__builtin_expect (_mm_movemask_ps (inRange) == 0xf, 1))
            return curve;

        return _mm_or_ps (_mm_and_ps (inRange, curve), _mm_andnot_ps (inRange, _mm_mul_ps (v, ninth)));
    };

    __m128 history[4], out[4], sat[4], acc[3];

    for (int n = 0; n < 4; ++n)
    {
        history[n] = pack (leftState.history[n], rightState.history[n]);
        out[n] = pack (leftState.stages[n].out, rightState.stages[n].out);
        sat[n] = pack (leftState.stages[n].sat, rightState.stages[n].sat);
    }

    // The accumulator's last entry is zero between samples.
    for (int n = 0; n < 3; ++n)
        acc[n] = pack (leftState.accumulator[n], rightState.accumulator[n]);

    const __m128 m = _mm_set1_ps (mix), dryShare = _mm_set1_ps (1.0f - mix);
    const __m128 c0_5625 = _mm_set1_ps (0.5625f), c0_0625 = _mm_set1_ps (0.0625f), half = _mm_set1_ps (0.5f);
    const __m128 sixteenth = _mm_set1_ps (1.0f / 16.0f), zero = _mm_setzero_ps();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto& position = positions[i];
        const __m128 G = _mm_set1_ps (position.drive), k = _mm_set1_ps (position.resonance);
        const __m128 g = _mm_set1_ps (position.coefficient);
        const __m128 hp = _mm_set1_ps (position.highPassGain), lp = _mm_set1_ps (position.lowPassGain);

        const __m128 d = pack (left[i], right[i]);
        history[3] = history[2];
        history[2] = history[1];
        history[1] = history[0];
        history[0] = d;

        const __m128 h = _mm_sub_ps (_mm_mul_ps (c0_5625, _mm_add_ps (history[1], history[2])),
                                     _mm_mul_ps (c0_0625, _mm_add_ps (history[0], history[3])));

        __m128 y[4], s[4];
        const __m128 u1 = _mm_sub_ps (_mm_mul_ps (G, h), _mm_mul_ps (k, out[3]));
        __m128 saturatedInput = saturate (u1);

        for (int n = 0; n < 4; ++n)
        {
            y[n] = _mm_add_ps (out[n], _mm_mul_ps (g, _mm_sub_ps (saturatedInput, sat[n])));
            s[n] = saturate (y[n]);
            saturatedInput = s[n];
        }

        const __m128 o1 = _mm_add_ps (_mm_mul_ps (hp, u1), _mm_mul_ps (lp, y[3]));

        const __m128 u2 = _mm_sub_ps (_mm_mul_ps (G, history[2]), _mm_mul_ps (k, y[3]));
        saturatedInput = saturate (u2);

        for (int n = 0; n < 4; ++n)
        {
            out[n] = _mm_add_ps (y[n], _mm_mul_ps (g, _mm_sub_ps (saturatedInput, s[n])));
            sat[n] = saturate (out[n]);
            saturatedInput = sat[n];
        }

        const __m128 o2 = _mm_add_ps (_mm_mul_ps (hp, u2), _mm_mul_ps (lp, out[3]));

        // Dividing by 16 and multiplying by a sixteenth round alike (a power of two).
        const bool driven = position.drive != 0.0f;
        const __m128 a = driven ? _mm_div_ps (o1, G) : zero;
        const __m128 b = driven ? _mm_div_ps (o2, G) : zero;
        const __m128 nineA = _mm_mul_ps (_mm_mul_ps (c9, a), sixteenth);
        const __m128 minusASixteenth = _mm_mul_ps (_mm_xor_ps (a, _mm_set1_ps (-0.0f)), sixteenth);

        acc[0] = _mm_add_ps (acc[0], minusASixteenth);
        acc[1] = _mm_add_ps (acc[1], _mm_add_ps (b, nineA));
        acc[2] = _mm_add_ps (acc[2], nineA);
        const __m128 acc3 = _mm_add_ps (zero, minusASixteenth);

        const __m128 w = _mm_mul_ps (half, acc[0]);
        const __m128 result = _mm_add_ps (_mm_mul_ps (m, w), _mm_mul_ps (dryShare, d));
        left[i] = _mm_cvtss_f32 (result);
        right[i] = lane1 (result);

        acc[0] = acc[1];
        acc[1] = acc[2];
        acc[2] = acc3;
    }

    for (int n = 0; n < 4; ++n)
    {
        leftState.history[n] = _mm_cvtss_f32 (history[n]);
        rightState.history[n] = lane1 (history[n]);
        leftState.stages[n].out = _mm_cvtss_f32 (out[n]);
        rightState.stages[n].out = lane1 (out[n]);
        leftState.stages[n].sat = _mm_cvtss_f32 (sat[n]);
        rightState.stages[n].sat = lane1 (sat[n]);
    }

    for (int n = 0; n < 3; ++n)
    {
        leftState.accumulator[n] = _mm_cvtss_f32 (acc[n]);
        rightState.accumulator[n] = lane1 (acc[n]);
    }

    leftState.accumulator[3] = rightState.accumulator[3] = 0.0f;
#else
    processRun (positions, left, numSamples, leftState);
    processRun (positions, right, numSamples, rightState);
#endif
}

void AnalogueFilter::clearState() noexcept
{
    channelStates[0].clear();
    channelStates[1].clear();
}
