// The level meters, the decibel and balance sliders, and the background task with its overlay.

#include "plugin/ui/kit/Meters.h"
#include "plugin/ui/kit/Task.h"
#include "plugin/ui/kit/ValueSliders.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ValueWidgetsTestFile
{

TEST (AbstractMeter, APeakRisesAtOnceFallsTenPercentATickAndHoldsHalfASecond)
{
    AbstractMeter meter;
    // The meter's own timer must not run, or extra ticks would upset the count of falls.
    meter.stopTimer();   // ticked by hand

    meter.setPeak (1.0f);
    meter.setPeak (0.3f);   // smaller peaks in the same tick do not count
    // The first tick only takes up the highest peak since the last one. Falling starts with the
    // next tick, so the loop below counts from there.
    meter.timerCallback();
    EXPECT_FLOAT_EQ (meter.getLevel(), 1.0f);
    EXPECT_FLOAT_EQ (meter.getHoldLevel(), 1.0f);

    float expected = 1.0f;
    int elapsed = 0;
    // The fall compounds: 0.9, 0.81, 0.729 and so on, to about 0.12 after 20 ticks. The hold level
    // is checked only while the elapsed time is below the hold time, and the 20 ticks must last
    // longer than that for the check after the loop to pass.
    for (int tick = 1; tick <= 20; ++tick)
    {
        meter.timerCallback();
        elapsed += AbstractMeter::tickMs;
        expected *= 0.9f;
        EXPECT_NEAR (meter.getLevel(), expected, 1e-5f) << tick;

        if (elapsed < AbstractMeter::holdMs)
            EXPECT_FLOAT_EQ (meter.getHoldLevel(), 1.0f) << "held at " << elapsed << " ms";
    }
    EXPECT_LT (meter.getHoldLevel(), 0.9f);   // falling after the hold

    meter.setMode (4);
    // A mode of 10 is out of range and ignored, so the earlier 4 stays.
    meter.setMode (10);
    EXPECT_EQ (meter.getMode(), 4u);
}

TEST (MeterComponent, PositionsOnTheLogScaleAndOrientationByName)
{
    // Positions count from the loud end: full level is at 0 and silence at the full length. Half
    // level stands about 18.1 percent along, cut to whole pixels, which gives 18 of 100 and 181 of
    // 1000.
    struct Case { float value; int length; int expected; };
    for (const auto c : { Case { 1.0f, 100, 0 }, Case { 0.0f, 100, 100 }, Case { 0.5f, 100, 18 }, Case { 0.5f, 1000, 181 } })
        EXPECT_EQ (MeterComponent::positionFor (c.value, c.length), c.expected) << c.value << " over " << c.length;

    MeterComponent vertical, horizontal;
    horizontal.setName ("Horizontal left");
    EXPECT_FALSE (vertical.isHorizontal());
    EXPECT_TRUE (horizontal.isHorizontal());

    AbstractMeter meter;
    meter.stopTimer();
    meter.setPeak (0.5f);
    meter.timerCallback();

    vertical.setSize (10, 100);
    // Attaching comes after the size is set and the tick is done, so the position is ready at
    // once, without a call to work it out.
    vertical.setMeter (&meter);
    EXPECT_EQ (vertical.getLevelPosition(), 18);

    // Painted: lit from the bottom up to the level, dark above it.
    const auto image = vertical.createComponentSnapshot (vertical.getLocalBounds(), true, 1.0f);
    // Row 10 lies above the level at 18 and row 90 below it. The dark part is compared by
    // brightness only.
    EXPECT_EQ (image.getPixelAt (5, 10).getBrightness(), MeterComponent::COLOUR_VERTICAL_METER_BG.getBrightness());
    EXPECT_GT (image.getPixelAt (5, 90).getBlue(), 150);

    // No meter: the empty background only.
    horizontal.setSize (100, 10);
    const auto empty = horizontal.createComponentSnapshot (horizontal.getLocalBounds(), true, 1.0f);
    // Without a meter the position is the full length, the same as for silence.
    EXPECT_EQ (horizontal.getLevelPosition(), 100);
    EXPECT_EQ (empty.getPixelAt (50, 5), MeterComponent::COLOUR_HORIZONTAL_METER_BG);
}

TEST (ValueSliders, DecibelTexts)
{
    DecibelSlider slider;
    // The text is 20 * log10 of the gain: 0.5 gives -6.02 and 3.98107 gives +12.00. A gain of
    // 0.00001 would be -100 dB and already reads as minus infinity, so that text does not mean
    // exactly 0.
    struct Case { double gain; const char* text; };
    for (const auto c : { Case { 1.0, "+0.00 dB" }, Case { 0.0, "-INF dB" }, Case { 0.00001, "-INF dB" },
                          Case { 3.98107, "+12.00 dB" }, Case { 0.5, "-6.02 dB" } })
        EXPECT_EQ (slider.getTextFromValue (c.gain), c.text) << c.gain;

    // Typed text may leave out the unit and the sign, and the slider's own texts are read back as
    // well. -6 gives 10^(-6 / 20) = 0.501, while -120 gives exactly 0.
    EXPECT_NEAR (slider.getValueFromText ("-6"), 0.501, 0.001);
    EXPECT_EQ (slider.getValueFromText ("-120"), 0.0);
    EXPECT_NEAR (slider.getValueFromText ("+12.00 dB"), 3.98107, 1e-4);
    // This skew puts the value a fifth of the way up the range at the middle of the slider:
    // 0.2^0.4307 = 0.5.
    EXPECT_NEAR (slider.getSkewFactor(), std::log (0.5) / std::log (0.2), 1e-4);
}

TEST (ValueSliders, BalanceTextsOverTheSlidersOwnRange)
{
    struct Case { double v; const char* text; };
    for (const auto c : { Case { 0.5, "0 %" }, Case { 0.25, "-50.0% L" }, Case { 0.0, "-100.0% L" }, Case { 0.75, "50.0% R" } })
    {
        // The formatter works on 0 to 1 with the centre at 0.5, so 0.25 gives (0.25 - 0.5) * 200 =
        // -50. The left side carries both a minus sign and the letter.
        EXPECT_EQ (DataFormatters::absoluteToBalance (c.v), c.text);
        EXPECT_NEAR (DataFormatters::balanceToAbsolute (c.text), c.v, 1e-9);
    }

    // The mixer's -1..1: its centre reads the centre, its ends the sides.
    BalanceSlider balance;
    // The slider maps its range onto 0 to 1 before formatting and back after reading: -50.0% L is
    // 0.25, and 0.25 * 2 - 1 = -0.5.
    balance.setRange (-1.0, 1.0);
    EXPECT_EQ (balance.getTextFromValue (0.0), "0 %");
    EXPECT_EQ (balance.getTextFromValue (-1.0), "-100.0% L");
    EXPECT_EQ (balance.getTextFromValue (1.0), "100.0% R");
    EXPECT_NEAR (balance.getValueFromText ("-50.0% L"), -0.5, 1e-9);
}

TEST (Task, OneJobAtATimeEachResultToItsOwnCompletionUnderTheOverlay)
{
    juce::Component view;
    view.setSize (300, 200);
    Task task ("Test Audio IO Task", 1000, &view);

    // Atomic because the job reads it on its own thread while this one sets it.
    std::atomic<bool> release { false };
    juce::StringArray heard;
    bool coveredDuringCompletion = false;

    // The job spins until released, so the checks made while it runs do not depend on timing. The
    // overlay is already in place when the call returns.
    ASSERT_TRUE (task.runTask ("Saving...", [&] { while (! release) juce::Thread::sleep (1); return true; },
                               [&] (bool ok)
                               {
                                   heard.add ("first " + juce::String ((int) ok));
                                   coveredDuringCompletion = task.getOverlay().getParentComponent() == &view;
                               }));
    EXPECT_EQ (task.getOverlay().getParentComponent(), &view);
    EXPECT_EQ (task.getOverlay().getBounds(), view.getLocalBounds());
    EXPECT_EQ (task.getOverlay().getMessage(), "Saving...");

    // While it runs, and until its completion has run, another job is refused.
    EXPECT_FALSE (task.runTask ("Other", [] { return false; }, [&] (bool) { heard.add ("refused"); }));
    release = true;
    // The job's thread has ended, but its completion waits for the message loop, which has not run
    // yet. The task therefore still counts as busy and refuses the next job.
    ASSERT_TRUE (task.waitForThreadToExit (2000));
    EXPECT_FALSE (task.runTask ("Other", [] { return false; }, [&] (bool) { heard.add ("refused"); }));

    // Pumping messages delivers the completion. The overlay comes off only after it has run, which
    // is what the completion recorded.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! task.isBusy(); }));
    EXPECT_TRUE (coveredDuringCompletion);
    EXPECT_EQ (task.getOverlay().getParentComponent(), nullptr);
    EXPECT_EQ (task.getOverlay().getMessage(), "");

    // Reused, without a component to freeze.
    task.setComponentToFreeze (nullptr);
    ASSERT_TRUE (task.runTask ("Loading...", [] { return false; }, [&] (bool ok) { heard.add ("second " + juce::String ((int) ok)); }));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! task.isBusy(); }));
    EXPECT_EQ (task.getOverlay().getParentComponent(), nullptr);
    // Each completion got its own job's result, in order, and no completion of a refused job was
    // called.
    EXPECT_EQ (heard.joinIntoString (","), "first 1,second 0");
}

TEST (Task, DestroyingItWaitsForTheRunningJob)
{
    // Declared outside the block, so it is still there for the job and for the check after the
    // task has gone.
    std::atomic<bool> finished { false };
    {
        Task task ("Slow", 10, nullptr);
        ASSERT_TRUE (task.runTask ("", [&] { juce::Thread::sleep (200); finished = true; return true; }, nullptr));
        // Gives the thread time to start, so the task is destroyed while the job still has most of
        // its 200 ms to sleep. The flag can only be set afterwards if the destructor waited.
        juce::Thread::sleep (20);
    }
    EXPECT_TRUE (finished.load());
}

} // namespace ValueWidgetsTestFile
