#include "plugin/dsp/TempoSync.h"

#include "plugin/dsp/LedgerNote.h"

#include <algorithm>
#include <cmath>

namespace DSP
{
    double TempoSync::limitTempo (double bpm) noexcept
    {
        // A host may report a tempo that is not a number, or one so near 0 (1e-300) that a
        // period derived from it is infinite; either would carry into the delay times and the
        // oscillators' table positions. No music is slower than 1 or faster than 999 beats.
        if (! (bpm > 0.0) || ! std::isfinite (bpm))
            return 120.0;

        return std::clamp (bpm, minTempo, maxTempo);
    }

    void TempoSync::setTempo (double bpm)
    {
        tempo = limitTempo (bpm);

        if (shouldBeTempoSynced)
            tempoChanged (tempo);
    }

    void TempoSync::setShouldBeTempoSynced (bool shouldBeSynced)
    {
        shouldBeTempoSynced = shouldBeSynced;

        if (tempo <= 0.0)
            tempo = 120.0;

        if (shouldBeTempoSynced)
            tempoChanged (tempo);
    }

    double TempoSync::getRate_Hz (double noteValue) const
    {
        return tempo / (noteValue * 60.0);
    }

    double TempoSync::getPeriod_mS (double beats) const
    {
        return beats * 60000.0 / tempo;
    }

    double TempoSync::getPeriod_mS (int power, bool dotted, bool triplet, int count) const
    {
        return LedgerNote::getLengthInBars (power, dotted, triplet) * count * 60000.0 / tempo;
    }
}
