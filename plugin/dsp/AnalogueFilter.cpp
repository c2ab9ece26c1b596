#include "plugin/dsp/AnalogueFilter.h"

#include <cmath>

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

void AnalogueFilter::clearState() noexcept
{
    channelStates[0].clear();
    channelStates[1].clear();
}
