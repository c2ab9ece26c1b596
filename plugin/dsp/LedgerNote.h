#pragma once

/** Note-length arithmetic behind every tempo-synced time of the plug-in code. */
struct LedgerNote
{
    /** The length of a note value in bars: 2^power bars (0 is one bar, -2 a quarter bar,
        1 two bars), half as long again when dotted, two thirds of that when a triplet.
        A dotted triplet is therefore exactly 2^power. */
    static double getLengthInBars (int power, bool dotted, bool triplet);
};
