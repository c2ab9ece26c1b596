#pragma once

namespace DSP
{
    /**
        Base of the units whose timing may follow the host tempo. The owner passes the tempo
        in; while the unit is synced, every change reaches tempoChanged().
    */
    class TempoSync
    {
    public:
        TempoSync() = default;
        virtual ~TempoSync() = default;

        /** The slowest and fastest tempo a unit follows, in beats per minute. */
        static constexpr double minTempo = 1.0;
        static constexpr double maxTempo = 999.0;

        /** The tempo a unit works with when bpm is reported: 120 for a tempo of 0 or less or
            one that is not a finite number, else bpm limited to minTempo..maxTempo. */
        static double limitTempo (double bpm) noexcept;

        /** Takes the tempo in beats per minute, as limitTempo gives it. */
        void setTempo (double bpm);

        void setShouldBeTempoSynced (bool shouldBeSynced);

        bool isTempoSynced() const noexcept { return shouldBeTempoSynced; }
        double getTempo() const noexcept    { return tempo; }

        /** The rate in Hz of a note value counted in beats. */
        double getRate_Hz (double noteValue) const;

        /** The length in milliseconds of a number of beats. */
        double getPeriod_mS (double beats) const;

        /** The length in milliseconds of count notes of 2^power bars, dotted or triplet. */
        double getPeriod_mS (int power, bool dotted, bool triplet, int count) const;

    protected:
        virtual void tempoChanged (double bpm) = 0;

        bool shouldBeTempoSynced = false;
        double tempo = 120.0;
    };
}
