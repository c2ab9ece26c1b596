/*
 * Turns a note value into bars: power -2 dotted gives 0.25, then 0.375.
 */
#include "plugin/dsp/LedgerNote.h"

#include <cmath>

double LedgerNote::getLengthInBars (int power, bool dotted, bool triplet)
{
    auto x = std::ldexp (1.0, power);

    if (dotted)
        x = x + 0.5 * x;

    if (triplet)
        x = x * 0.6666666666666666;

    return x;
}
