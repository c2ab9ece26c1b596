#include "plugin/dsp/WaveTableOscillator.h"

#include <algorithm>
#include <cmath>

namespace DSP
{
    WaveTableOscillator::WaveTableOscillator (float rate) : sampleRate (rate)
    {
        for (int i = 0; i < tableSize; ++i)
        {
            sineTable[i] = std::sin ((float) i * (1.0f / 1024.0f) * 6.2831855f);

            // A trapezoid with 32-sample edges; played negated it starts at 0, rises to +1
            // and falls to -1 around the middle of the cycle.
            const float fi = (float) i;
            if (i < 32)         squareTable[i] = -fi / 32.0f;
            else if (i < 480)   squareTable[i] = -1.0f;
            else if (i < 512)   squareTable[i] = (fi - 480.0f) / 32.0f - 1.0f;
            else if (i < 544)   squareTable[i] = (fi - 512.0f) / 32.0f;
            else if (i < 992)   squareTable[i] = 1.0f;
            else                squareTable[i] = 1.0f - (fi - 992.0f) / 32.0f;

            // A rising ramp with a 64-sample fall at the end, so the reset does not click.
            sawTable[i] = i < 960 ? fi / 512.0f - 1.0f
                                  : 1.0f - (fi - 960.0f) / 32.0f;
        }

        phaseIncrement = frequency / sampleRate * (float) tableSize;
        setDepth (1.0f);
    }

    void WaveTableOscillator::setSampleRate (float rate)
    {
        sampleRate = rate;
        phaseIncrement = frequency / sampleRate * (float) tableSize;
    }

    void WaveTableOscillator::setFrequency (float hz)
    {
        if (hz == frequency)
            return;

        frequency = hz;
        phaseIncrement = frequency / sampleRate * (float) tableSize;
    }

    void WaveTableOscillator::setDepth (float d)
    {
        // The voices set the depth again at every step of their grid, whether it moved or not.
        // A glide already heading for that depth goes on as it was: started afresh each time
        // from where it stands, it would only ever cover part of the way and never arrive,
        // and the depth would glide (and cost a step per tick) for as long as the note plays.
        depth.setValue (d, (uint32_t) (sampleRate * 0.01f));
    }

    void WaveTableOscillator::setWaveForm (int w)
    {
        if (w == waveForm)
            return;

        waveForm = w;
        phase = 0.0f;
    }

    float WaveTableOscillator::tick() noexcept
    {
        const int k = (int) phase;
        const int k2 = k <= tableSize - 2 ? k + 1 : 0;
        const float t = phase - (float) k;

        float value = 0.0f;

        switch (waveForm)
        {
            case sine:
                value = (1.0f - t) * sineTable[k] + t * sineTable[k2];
                break;

            case triangle:
                if (k <= 255)       value = 4.0f * phase / 1024.0f;
                else if (k <= 768)  value = 2.0f - 4.0f * phase / 1024.0f;
                else                value = 4.0f * phase / 1024.0f - 4.0f;
                break;

            case saw:
                value = (1.0f - t) * sawTable[k] + t * sawTable[k2];
                break;

            case square:
                value = -((1.0f - t) * squareTable[k] + t * squareTable[k2]);
                break;

            default:
                break;
        }

        advancePhase();
        return std::clamp (value * depth.advance(), -1.0f, 1.0f);
    }

    void WaveTableOscillator::advancePhase() noexcept
    {
        phase += phaseIncrement;

        if (phase >= (float) tableSize)
            phase = std::max (0.0f, phase - (float) tableSize);

        // One subtraction per tick keeps the phase in the tables only while the frequency
        // stays below the sample rate; anything else (a rate too high, a negative rate, a
        // value that is not a number) must still not read outside them.
        if (! (phase >= 0.0f && phase < (float) tableSize))
            phase = 0.0f;
    }

    void WaveTableOscillator::processAudioBuffer (float* out, int numSamples) noexcept
    {
        for (int k = 0; k < numSamples; ++k)
            out[k] = tick();
    }

    void WaveTableOscillator::advance (int numSamples) noexcept
    {
        if (numSamples <= 0)
            return;

        depth.advanceBy ((uint32_t) numSamples);

        // Ticks add the increment in float. While the phase stays within one power of two,
        // each addition adds the same amount, the increment rounded to that range's spacing,
        // so the phase can jump over all of them at once and land exactly where the ticks
        // would; the addition that crosses into the next range (or wraps) is a real one.
        int n = numSamples;

        while (n > 0)
        {
            if (! (phaseIncrement > 0.0f && phaseIncrement < (float) tableSize && phase >= 1.0e-30f))
            {
                advancePhase();
                --n;
                continue;
            }

            int exponent = 0;
            std::frexp ((double) phase, &exponent);     // phase in [2^(exponent-1), 2^exponent)
            const auto spacing = std::ldexp (1.0, exponent - 24);
            const auto q = (double) phaseIncrement / spacing;
            const auto whole = std::floor (q);

            if (q - whole == 0.5)
            {
                // A tie rounds to even: the amount added changes from one tick to the next.
                advancePhase();
                --n;
                continue;
            }

            const auto added = (q - whole < 0.5 ? whole : whole + 1.0) * spacing;

            if (added == 0.0)
                return;     // every addition rounds back to the same phase

            const auto room = std::ldexp (1.0, exponent) - (double) phase;
            const auto within = std::min ((double) n, std::ceil (room / added) - 1.0);
            const auto k = (int) within;
            phase = (float) ((double) phase + (double) k * added);
            n -= k;

            if (n > 0)
            {
                advancePhase();
                --n;
            }
        }
    }

    float WaveTableOscillator::tickLastOf (int numSamples) noexcept
    {
        if (numSamples <= 0)
            return 0.0f;

        advance (numSamples - 1);
        return tick();
    }

    //==============================================================================
    TempoSyncedWaveTableOscillator::TempoSyncedWaveTableOscillator (float rate)
        : WaveTableOscillator (rate)
    {
    }

    void TempoSyncedWaveTableOscillator::setRateByNoteValue (float beats)
    {
        noteValue = beats;
        setFrequency ((float) getRate_Hz ((double) beats));
    }

    void TempoSyncedWaveTableOscillator::tempoChanged (double)
    {
        setFrequency ((float) getRate_Hz ((double) noteValue));
    }
}
