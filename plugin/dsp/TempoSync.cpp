#include "plugin/dsp/TempoSync.h"

#include "plugin/dsp/LedgerNote.h"

#include <cmath>

namespace DSP
{
    void TempoSync::setTempo (double bpm)
    {
        // A host may report a tempo that is not a number; the rates and periods derived from
        // it would carry that into the oscillators' table positions.
        tempo = (bpm > 0.0 && std::isfinite (bpm)) ? bpm : 120.0;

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
