#include "plugin/dsp/Delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace TempoSyncLimitTestFile
{

TEST (TempoSync, AReportedTempoIsHeldToTheMusicalRange)
{
    struct Case { double reported; double expected; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    const Case cases[] = {
        { 90.0, 90.0 },   { 1.0, 1.0 },     { 999.0, 999.0 },
        { 1e-300, 1.0 },  { 0.5, 1.0 },     { 1000.0, 999.0 },  { 1e300, 999.0 },
        { 0.0, 120.0 },   { -60.0, 120.0 }, { nan, 120.0 },     { inf, 120.0 },   { -inf, 120.0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (DSP::TempoSync::limitTempo (c.reported), c.expected) << c.reported;

        // A synced delay line keeps a finite time whatever the host reports.
        DSP::Delay delay (48000.0f, 2, true, true);
        delay.setShouldBeTempoSynced (true);
        delay.setNoteValue (4.0f);
        delay.setTempo (c.reported);
        EXPECT_EQ (delay.getTempo(), c.expected) << c.reported;
        EXPECT_FLOAT_EQ (delay.getTargetDelayTime_mS(), (float) (4.0 * 60000.0 / c.expected)) << c.reported;
    }
}

} // namespace TempoSyncLimitTestFile
