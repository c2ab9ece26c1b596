#include <gtest/gtest.h>

#include "plugin/dsp/WaveTableOscillator.h"
#include "support/CountingAllocator.h"

#include <cmath>
#include <vector>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace WaveTableOscillatorTestFile
{

namespace
{
    /** An oscillator with its depth ramp finished at 1. */
    DSP::WaveTableOscillator settled (float rate, int waveForm, float hz)
    {
        DSP::WaveTableOscillator osc (rate);
        osc.setFrequency (0.0f);

        for (int i = 0; i < (int) rate; ++i)
            osc.tick();

        osc.setWaveForm (waveForm);
        osc.reset();
        osc.setFrequency (hz);
        return osc;
    }
}

TEST (TempoSync, TempoRatesAndPeriods)
{
    DSP::TempoSyncedWaveTableOscillator osc (44100.0f);
    EXPECT_EQ (osc.getTempo(), 120.0);
    EXPECT_DOUBLE_EQ (osc.getPeriod_mS (1.0), 500.0);
    EXPECT_DOUBLE_EQ (osc.getRate_Hz (4.0), 0.5);
    EXPECT_DOUBLE_EQ (osc.getPeriod_mS (-2, false, false, 3), 0.25 * 3 * 500.0);

    osc.setTempo (0.0);
    EXPECT_EQ (osc.getTempo(), 120.0);
    osc.setTempo (std::nan (""));
    EXPECT_EQ (osc.getTempo(), 120.0);
    osc.setTempo (90.0);
    EXPECT_EQ (osc.getTempo(), 90.0);
}

TEST (WaveTableOscillator, FirstValueAfterResetIsTheTableAtPhaseZero)
{
    const std::pair<int, float> cases[] = { { 0, 0.0f }, { 1, 0.0f }, { 2, -1.0f }, { 3, 0.0f } };

    for (const auto& [waveForm, expected] : cases)
    {
        auto osc = settled (44100.0f, waveForm, 3.0f);
        EXPECT_FLOAT_EQ (osc.tick(), expected) << "waveform " << waveForm;
    }
}

TEST (WaveTableOscillator, OneCycleHasTheWaveformsShape)
{
    // An increment of exactly one table step per tick: tick i reads table point i.
    const float rate = 48000.0f;
    const float hz = rate / 1024.0f;
    std::vector<float> sine (1024), triangle (1024), saw (1024), square (1024);

    auto s = settled (rate, 0, hz);  s.processAudioBuffer (sine.data(), 1024);
    auto t = settled (rate, 1, hz);  t.processAudioBuffer (triangle.data(), 1024);
    auto w = settled (rate, 2, hz);  w.processAudioBuffer (saw.data(), 1024);
    auto q = settled (rate, 3, hz);  q.processAudioBuffer (square.data(), 1024);

    for (int i = 0; i < 1024; i += 37)
        EXPECT_NEAR (sine[(size_t) i], std::sin (2.0 * 3.14159265358979 * i / 1024.0), 1e-5) << i;

    EXPECT_FLOAT_EQ (triangle[256], 1.0f);
    EXPECT_FLOAT_EQ (triangle[768], -1.0f);
    EXPECT_FLOAT_EQ (triangle[128], 0.5f);

    EXPECT_FLOAT_EQ (saw[512], 0.0f);
    EXPECT_FLOAT_EQ (saw[959], 959.0f / 512.0f - 1.0f);
    EXPECT_FLOAT_EQ (saw[960], 1.0f);
    EXPECT_FLOAT_EQ (saw[1023], 1.0f - 63.0f / 32.0f);

    EXPECT_FLOAT_EQ (square[16], 0.5f);     // rising over the first 32 points
    EXPECT_FLOAT_EQ (square[100], 1.0f);
    EXPECT_FLOAT_EQ (square[600], -1.0f);
}

TEST (WaveTableOscillator, ZeroFrequencyHoldsAndTheSameWaveformDoesNotRestart)
{
    auto osc = settled (44100.0f, 0, 5.0f);

    for (int i = 0; i < 1000; ++i)
        osc.tick();

    const float phase = osc.getPhase();
    osc.setWaveForm (0);
    EXPECT_EQ (osc.getPhase(), phase);

    osc.setFrequency (0.0f);
    const float held = osc.tick();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ (osc.tick(), held);

    osc.setWaveForm (2);
    EXPECT_EQ (osc.getPhase(), 0.0f);
}

TEST (WaveTableOscillator, DepthGlidesLinearlyOverTenMillisecondsAndTheOutputIsClamped)
{
    auto osc = settled (44100.0f, 3, 0.0f);    // square held at phase 0
    osc.setFrequency (44100.0f / 1024.0f * 100.0f);
    osc.tick();                                  // one step of 100 points: the square is at +1
    osc.setFrequency (0.0f);
    ASSERT_EQ (osc.getPhase(), 100.0f);

    osc.setDepth (0.5f);
    float value = 0.0f;
    for (int i = 0; i < 220; ++i)
        value = osc.tick();
    EXPECT_NEAR (value, 1.0f - 0.5f * 220.0f / 441.0f, 1e-4f);

    for (int i = 220; i < 441; ++i)
        value = osc.tick();
    EXPECT_EQ (value, 0.5f);
    EXPECT_FALSE (osc.getDepth().isRamping());

    osc.setDepth (4.0f);
    for (int i = 0; i < 441; ++i)
        value = osc.tick();
    EXPECT_EQ (value, 1.0f);
}

// The voices set the depth again at every step of their grid (every 128 samples) whether it
// moved or not. The glide must go on as if it had been set once: started afresh from where it
// stands, it would cover only part of the way each time and never arrive.
TEST (WaveTableOscillator, SettingTheDepthItIsGlidingToAgainKeepsTheGlidesCourse)
{
    for (const int every : { 1, 64, 128, 300 })
    {
        auto once = settled (44100.0f, 1, 3.0f);
        auto again = settled (44100.0f, 1, 3.0f);
        once.setDepth (0.3f);

        for (int i = 0; i < 1000; ++i)
        {
            if (i % every == 0)
                again.setDepth (0.3f);

            ASSERT_EQ (again.tick(), once.tick()) << "set every " << every << " ticks, tick " << i;
        }

        EXPECT_EQ (again.getDepth().current, 0.3f) << every;
        EXPECT_FALSE (again.getDepth().isRamping()) << every;
    }
}

// A depth asked for is the depth reached: asking for the one in use stops a glide elsewhere.
TEST (WaveTableOscillator, SettingTheDepthInUseWhileGlidingElsewhereStaysThere)
{
    auto osc = settled (44100.0f, 0, 2.0f);
    osc.setDepth (0.2f);

    for (int i = 0; i < 100; ++i)
        osc.tick();

    const auto reached = osc.getDepth().current;
    ASSERT_TRUE (osc.getDepth().isRamping());
    osc.setDepth (reached);

    for (int i = 0; i < 1000; ++i)
        osc.tick();

    EXPECT_EQ (osc.getDepth().current, reached);
    EXPECT_FALSE (osc.getDepth().isRamping());
}

TEST (WaveTableOscillator, NoteValueRatesFollowTheTempoWhileSynced)
{
    DSP::TempoSyncedWaveTableOscillator osc (44100.0f);
    osc.setRateByNoteValue (1.0f);
    EXPECT_FLOAT_EQ (osc.getFrequency(), 2.0f);

    osc.setShouldBeTempoSynced (true);
    osc.setTempo (60.0);
    EXPECT_FLOAT_EQ (osc.getFrequency(), 1.0f);

    osc.setShouldBeTempoSynced (false);
    osc.setTempo (240.0);
    EXPECT_FLOAT_EQ (osc.getFrequency(), 1.0f);
}

TEST (WaveTableOscillator, RatesOutsideTheTablesNeverReadOutsideThem)
{
    DSP::WaveTableOscillator osc (1000.0f);

    for (float hz : { 5000.0f, -30.0f, std::nanf ("") })
    {
        osc.setFrequency (hz);

        for (int i = 0; i < 100; ++i)
        {
            const float v = osc.tick();
            ASSERT_TRUE (v >= -1.0f && v <= 1.0f) << hz;
            ASSERT_TRUE (osc.getPhase() >= 0.0f && osc.getPhase() < 1024.0f) << hz;
        }
    }
}

TEST (WaveTableOscillator, ProcessingAllocatesNothing)
{
    DSP::TempoSyncedWaveTableOscillator osc (48000.0f);
    std::vector<float> block (512);

    kvtest::AllocationCounter counter;
    osc.setWaveForm (1);
    osc.setDepth (0.3f);
    osc.setShouldBeTempoSynced (true);
    osc.setTempo (133.0);
    osc.setRateByNoteValue (0.25f);
    osc.processAudioBuffer (block.data(), 512);

    EXPECT_EQ (counter.count(), 0u);
}

// An LFO nobody listens to moves on in one step per block; when it is heard again (a routing
// made mid-note) it is where ticking would have left it, its depth glide included.
TEST (WaveTableOscillator, MovingOnUnheardLandsWhereTickingWould)
{
    for (const float hz : { 0.3f, 4.0f, 7.77f, 15.0f, 0.0001f, 44100.0f / 1024.0f * 100.0f })
    {
        DSP::WaveTableOscillator ticked (44100.0f), moved (44100.0f);

        for (auto* osc : { &ticked, &moved })
        {
            osc->setFrequency (hz);
            osc->setDepth (0.8f);
        }

        for (int block = 0; block < 3000; ++block)      // a few seconds, in blocks of 1 to 128
        {
            const int n = 1 + (block * 37) % 128;

            for (int i = 0; i < n; ++i)
                ticked.tick();

            moved.advance (n);
        }

        EXPECT_EQ (moved.getPhase(), ticked.getPhase()) << hz << " Hz";
        EXPECT_EQ (moved.getDepth().current, ticked.getDepth().current) << hz << " Hz";
        EXPECT_EQ (moved.tick(), ticked.tick()) << hz << " Hz";
    }
}

} // namespace WaveTableOscillatorTestFile
