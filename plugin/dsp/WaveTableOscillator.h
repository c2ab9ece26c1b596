#pragma once

#include "plugin/dsp/LinearRamp.h"
#include "plugin/dsp/TempoSync.h"

namespace DSP
{
    /**
        The low-frequency oscillator of the sampler's voices: sine, triangle, saw or square
        read from 1024-point tables with linear interpolation, scaled by a depth that glides
        over 10 ms. The tables are part of the object, so it needs no heap storage and
        ticking allocates nothing.
    */
    class WaveTableOscillator
    {
    public:
        static constexpr int tableSize = 1024;

        enum WaveForm
        {
            sine = 0,
            triangle = 1,
            saw = 2,
            square = 3
        };

        explicit WaveTableOscillator (float sampleRate);
        virtual ~WaveTableOscillator() = default;

        void setSampleRate (float sampleRate);
        void setFrequency (float hz);
        /** Glides to the depth over 10 ms. Setting the depth it is already gliding to, or
            already at, changes nothing: the glide keeps its course and arrives on time. */
        void setDepth (float depth);
        void setWaveForm (int waveForm);

        /** Back to the start of the cycle. */
        void reset() noexcept { phase = 0.0f; }

        /** One output value, depth applied, within -1 .. 1. */
        float tick() noexcept;

        void processAudioBuffer (float* out, int numSamples) noexcept;

        /** Moves phase and depth numSamples ticks on without computing any value, for an
            oscillator nobody listens to: exactly where ticking would leave them, so that it is
            where it would be when it is heard again, without a step per tick. */
        void advance (int numSamples) noexcept;

        /** The value of the last of numSamples ticks (the others are only advanced over). */
        float tickLastOf (int numSamples) noexcept;

        float getFrequency() const noexcept        { return frequency; }
        float getPhase() const noexcept            { return phase; }
        float getPhaseIncrement() const noexcept   { return phaseIncrement; }
        int getWaveForm() const noexcept           { return waveForm; }
        const LinearRamp& getDepth() const noexcept { return depth; }

    private:
        void advancePhase() noexcept;

        float sampleRate;
        float sineTable[tableSize];
        float squareTable[tableSize];
        float sawTable[tableSize];
        float phaseIncrement = 0.0f;
        float phase = 0.0f;
        float frequency = 4.0f;
        int waveForm = sine;
        LinearRamp depth;
    };

    /** A wave-table oscillator whose rate may be a note value at the host tempo. */
    class TempoSyncedWaveTableOscillator : public WaveTableOscillator,
                                           public TempoSync
    {
    public:
        explicit TempoSyncedWaveTableOscillator (float sampleRate);
        ~TempoSyncedWaveTableOscillator() override = default;

        /** Sets the rate to one cycle per note value (in beats) at the current tempo. */
        void setRateByNoteValue (float beats);

        float getNoteValue() const noexcept { return noteValue; }

    protected:
        void tempoChanged (double bpm) override;

    private:
        float noteValue = 1.0f;
    };
}
