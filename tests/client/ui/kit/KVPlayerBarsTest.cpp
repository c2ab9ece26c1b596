/*
 * Checks the playback controls: how times are written, how clicks, keys and volume reach the
 * transport, how the seek bar turns pointer positions into a fraction, and when drawing and
 * animation come to rest. Small recording classes stand in for the player and the listener. Mouse
 * events are built by hand and passed straight to the handlers, so the seek arithmetic needs no
 * window, while button clicks and paints have to be pumped through the message loop. The last two
 * tests put components in real desktop windows, because painting and being shown depend on one.
 */
#include "client/ui/kit/KVButtonedProgressBar.h"
#include "client/ui/kit/LoadingAnimating.h"
#include "client/ui/kit/player/KVPlayerTrackBar.h"
#include "client/ui/kit/player/KVVolumeBar.h"
#include "support/CountedPaints.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

#include <functional>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVPlayerBarsTestFile
{

namespace
{
    // The transport calls go into one list, so a test can check their order as well as their
    // number. The two volumes start at -1, which no test sets, so a value that never arrived shows
    // up.
    struct RecordingTransport : public KVPlayerTrackBar::Transport
    {
        void resume() override        { calls.add ("resume"); }
        void pause() override         { calls.add ("pause"); }
        void playNext() override      { calls.add ("next"); }
        void playPrevious() override  { calls.add ("previous"); }
        void stop() override          { calls.add ("stop"); }
        void setGain (float g) override              { gain = g; }
        void setAlertVolume (double v) override      { alertVolume = v; }

        juce::StringArray calls;
        float gain = -1.0f;
        double alertVolume = -1.0;
    };

    struct CountingListener : public KVButtonedProgressBar::Listener
    {
        void progressHasChanged (KVButtonedProgressBar* bar) override { ++count; last = bar->getFraction(); }
        int count = 0;
        double last = -1.0;
    };

    // Builds a left-button event for a handler. Both points are in target's coordinates: at is
    // where the pointer is now, downAt where the button went down, and their difference is the
    // drag distance. dragged is what JUCE answers when asked whether the mouse has moved since the
    // press, so false makes the event still count as a click.
    juce::MouseEvent pressAt (juce::Component& target, juce::Component& originator, juce::Point<float> at, juce::Point<float> downAt,
                              int numberOfClicks, bool dragged)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &originator, juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(),
                                 numberOfClicks, dragged);
    }
}

TEST (KVPlayerBars, TimesAreWrittenInTheLengthsLayout)
{
    // The leading field is not padded, the later ones have two digits: 3661 seconds are 1 h, 1 min
    // and 1 s, written 1:01:01.
    struct Case { long length, position; const char* total; const char* current; };
    const Case cases[] = {
        { 42, 7, "42", "7" },
        { 65, 9, "1:05", "0:09" },
        { 600, 7, "10:00", "0:07" },
        { 4500, 600, "1:15:00", "0:10:00" },
        { 3661, 61, "1:01:01", "0:01:01" },
        { 0, 0, "0", "0" },
    };

    for (const auto& c : cases)
    {
        // Carries the layout from the first call to the second, so the length has to be written
        // before the position. With a length of 4500 s (1:15:00), a position of 600 s becomes
        // 0:10:00; on its own as a length it is 10:00.
        unsigned char layout = 0;
        EXPECT_EQ (valueToString_secsec (c.length, layout, false), c.total) << c.length;
        EXPECT_EQ (valueToString_secsec (c.position, layout, true), c.current) << c.length;
    }
}

TEST (KVPlayerBars, TrackBarShowsTimesAndEnablesTheSeekBarOnceALengthArrives)
{
    KVPlayerTrackBar compact (false);
    compact.setSize (400, 50);
    EXPECT_EQ (compact.getCurrentTime().getText(), "0:00/0:00");
    EXPECT_FALSE (compact.getSeekBar().isEnabled());

    // The compact bar writes position and length into one label, and a length under a minute drops
    // the minutes from both.
    compact.progressChanged (7.0, 42.0, 0.5);
    EXPECT_EQ (compact.getCurrentTime().getText(), "7/42");

    KVPlayerTrackBar tall (true);
    tall.setSize (300, 90);
    // A new file swaps the play button for the loading indicator and locks the seek bar. The
    // length arriving in progressChanged() unlocks the seek bar, and played() then replaces the
    // indicator with the pause button.
    tall.goToPlay ("kick.wav");
    EXPECT_EQ (tall.getFileNameLabel().getText(), "kick.wav");
    EXPECT_TRUE (tall.getLoadingIndicator().isVisible());
    EXPECT_FALSE (tall.getPlayButton().isVisible());
    EXPECT_FALSE (tall.getSeekBar().isEnabled());

    tall.progressChanged (7.0, 600.0, 1.0);
    EXPECT_EQ (tall.getCurrentTime().getText(), "0:07");
    EXPECT_EQ (tall.getTotalTime().getText(), "10:00");
    EXPECT_TRUE (tall.getSeekBar().isEnabled());
    EXPECT_EQ (tall.getSeekBar().maxValue, 600.0);

    tall.played();
    EXPECT_TRUE (tall.getPauseButton().isVisible());
    EXPECT_FALSE (tall.getLoadingIndicator().isVisible());

    // Tall layout: the seek bar 30 from each side in the row at 55.
    EXPECT_EQ (tall.getSeekBar().getBounds(), juce::Rectangle<int> (30, 55, 240, 25));
    // Centred in the width: (300 - 20) / 2 = 140.
    EXPECT_EQ (tall.getPlayButton().getBounds(), juce::Rectangle<int> (140, 32, 20, 20));
    EXPECT_EQ (compact.getSeekBar().getBounds(), juce::Rectangle<int> (100, 22, 210, 25));
}

TEST (KVPlayerBars, ButtonsKeysAndVolumeDriveThePlayer)
{
    RecordingTransport player;
    KVPlayerTrackBar bar (false, &player);
    bar.setSize (400, 50);

    bar.getPlayButton().triggerClick();
    bar.getNextButton().triggerClick();
    // True means the key was used up, false leaves it for others. The left key asks for the
    // previous track, and its call is expected after those of the two clicks already posted, so it
    // must not reach the player directly from here.
    EXPECT_TRUE (bar.keyPressed (juce::KeyPress (juce::KeyPress::leftKey), &bar));
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress ('a'), &bar));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return player.calls.size() == 3; }));
    EXPECT_EQ (player.calls.joinIntoString (","), "resume,next,previous");

    // The gain is the volume divided by 50, so 15 gives 0.3 and the top of the range, 100, doubles
    // the signal. The alert volume gets the undivided number.
    struct Case { double volume; float gain; };
    for (const auto& c : { Case { 50.0, 1.0f }, Case { 15.0, 0.3f }, Case { 0.0, 0.0f }, Case { 100.0, 2.0f } })
    {
        bar.setVolume (c.volume, false);
        EXPECT_NEAR (player.gain, c.gain, 1e-6) << c.volume;
        EXPECT_EQ (player.alertVolume, c.volume);
    }
}

TEST (KVPlayerBars, SeekBarClickAndDragArithmetic)
{
    KVButtonedProgressBar bar (100.0, 0);   // the 15-pixel grip: half = 8
    bar.setSize (216, 20);
    CountingListener listener;
    bar.addListener (&listener);
    // A null listener must not upset the notices that follow.
    bar.addListener (nullptr);

    // A press in the margin changes nothing; one at the middle of the track sets 0.5.
    bar.mouseDown (pressAt (bar, bar, { 1.0f, 10.0f }, { 1.0f, 10.0f }, 1, false));
    EXPECT_EQ (listener.count, 0);
    bar.mouseDown (pressAt (bar, bar, { 108.0f, 10.0f }, { 108.0f, 10.0f }, 1, false));
    EXPECT_EQ (listener.count, 1);
    // The track lies between margins of 8 and is 216 - 16 = 200 long, so a press at 108 gives (108
    // - 8) / 200 = 0.5. The thumb's left edge is then 108 - 8 = 100.
    EXPECT_DOUBLE_EQ (bar.getFraction(), 0.5);
    EXPECT_EQ (bar.getThumb().getX(), 100);

    // Dragging the thumb 50 px on a 200 px bar moves it by a quarter from where the press found it.
    bar.setSize (200, 20);
    auto& thumb = bar.getThumb();
    // A press on the thumb tells nobody and leaves the value alone; it only fixes the fraction
    // from which the drag is reckoned.
    bar.mouseDown (pressAt (thumb, thumb, { 2.0f, 2.0f }, { 2.0f, 2.0f }, 1, false));
    EXPECT_EQ (listener.count, 1);
    // The pointer moved 52 - 2 = 50, which is divided by the full width of 200 and not by the 184
    // pixels between the margins: 0.5 + 50 / 200 = 0.75.
    bar.mouseDrag (pressAt (thumb, thumb, { 52.0f, 2.0f }, { 2.0f, 2.0f }, 1, true));
    EXPECT_DOUBLE_EQ (bar.getFraction(), 0.75);
    EXPECT_EQ (listener.count, 2);

    // A drag still counted as a click, or on a disabled bar, is ignored.
    bar.mouseDrag (pressAt (thumb, thumb, { 3.0f, 2.0f }, { 2.0f, 2.0f }, 1, false));
    bar.setEnabled (false);
    bar.mouseDrag (pressAt (thumb, thumb, { 150.0f, 2.0f }, { 2.0f, 2.0f }, 1, true));
    bar.mouseDown (pressAt (bar, bar, { 50.0f, 10.0f }, { 50.0f, 10.0f }, 1, false));
    EXPECT_EQ (listener.count, 2);
    EXPECT_DOUBLE_EQ (bar.getFraction(), 0.75);
}

TEST (KVPlayerBars, SeekBarValuesClampAndKeepTheirAbsolutePosition)
{
    KVButtonedProgressBar bar (100.0, 1);
    bar.setSize (200, 20);

    bar.setProgress (50.0, 0.0);
    // The position stays at 50 when the length changes, so the fraction becomes 50 / 200 = 0.25.
    bar.setMaxValue (200.0);
    EXPECT_DOUBLE_EQ (bar.getFraction(), 0.25);

    bar.setMaxValue (100.0);
    bar.setProgress (150.0, 0.0);
    EXPECT_DOUBLE_EQ (bar.getFraction(), 1.0);
    // The track ends at 200 - 2 = 198. The mark starts 2 before that, at 196, and its 3 pixels
    // reach 199.
    EXPECT_EQ (bar.getThumb().getRight(), 200 - 1);   // 3-pixel mark at the right end, half = 2

    bar.setProgress (-1.0, 0.0);
    EXPECT_DOUBLE_EQ (bar.getFraction(), 0.0);

    // No length yet: the thumb rests at the start; a zero-sized bar takes no press.
    bar.setMaxValue (0.0);
    // Dividing 0 by a maximum of 0 would give not-a-number, which fails the comparison below; the
    // fraction has to be a plain 0.
    bar.setProgress (0.0, 0.0);
    EXPECT_DOUBLE_EQ (bar.getFraction(), 0.0);
    bar.setSize (0, 0);
    bar.mouseDown (pressAt (bar, bar, { 0.0f, 0.0f }, { 0.0f, 0.0f }, 1, false));
    EXPECT_DOUBLE_EQ (bar.getFraction(), 0.0);
}

TEST (KVPlayerBars, VolumeBarIsAVerticalSliderInStepsOfFive)
{
    KVVolumeBar volume;
    volume.setVertical (true);
    volume.setSize (24, 146);
    volume.resized();
    // 15 is a multiple of the interval of 5, so the slider keeps it unrounded.
    volume.setVolume (15.0, juce::dontSendNotification);

    // 5 pixels above and below leave 146 - 10 = 136 of the height; across, 2 are left free on one
    // side and 4 on the other.
    EXPECT_EQ (volume.getSlider().getBounds(), juce::Rectangle<int> (2, 5, 18, 136));
    EXPECT_EQ (volume.getSlider().getValue(), 15.0);
    EXPECT_EQ (volume.getSlider().getInterval(), 5.0);
    EXPECT_EQ (volume.getSlider().getMaximum(), 100.0);
}

TEST (KVPlayerBars, ActivityIndicatorTurnsBackwardsAndWraps)
{
    juce::ReferenceCountedObjectPtr<LoadingAnimating> indicator (new LoadingAnimating());
    EXPECT_EQ (indicator->getWidth(), 16);
    indicator->update();
    EXPECT_FLOAT_EQ (indicator->angle, 97.0f);
    // Starts at 1 because one update has already run, which makes 34 in all. The expected values
    // fit steps of 3 backwards round a circle of 100: one step from 0 gives 97, and 34 steps, 102
    // together, pass 0 once more and end at 98.
    for (int i = 1; i < 34; ++i)
        indicator->update();
    EXPECT_FLOAT_EQ (indicator->angle, 98.0f);

    juce::ReferenceCountedObjectPtr<LoadingAnimating> scaled (new LoadingAnimating (24, 24));
    EXPECT_EQ (scaled->image.getWidth(), 24);
    EXPECT_EQ (scaled->getBounds(), juce::Rectangle<int> (0, 0, 24, 24));
}

TEST (KVPlayerBars, ABarLeftAloneIsNotDrawnAgainAtAnyValue)
{
    // The ends of the track are where the framework's bar repainted for ever.
    for (const double value : { 0.0, 40.0, 100.0 })
    {
        SCOPED_TRACE (value);
        KVButtonedProgressBar bar (100.0, 1);
        bar.setProgress (value, 0.0);
        bar.setBounds (0, 0, 200, 25);
        bar.addToDesktop (0);
        bar.setVisible (true);

        kvtest::CountedPaints paints;
        // The bar is drawn through its component effect, which makes the effect a place to count
        // paints.
        bar.setComponentEffect (&paints);
        // The first paint has to be seen, or a count of zero later could just mean that the window
        // never came up.
        ASSERT_TRUE (kvtest::pumpUntil ([&paints] { return paints.count > 0; }, 5000));
        kvtest::pumpFor (300);   // the window's first exposures, which the server sends as it maps it
        paints.count = 0;
        kvtest::pumpFor (500);
        EXPECT_EQ (paints.count, 0);

        // A new value is drawn.
        bar.setProgress (value == 40.0 ? 60.0 : 40.0, 0.0);
        EXPECT_TRUE (kvtest::pumpUntil ([&paints] { return paints.count > 0; }, 5000));
        // paints is destroyed before the bar, so the bar has to let go of it first.
        bar.setComponentEffect (nullptr);
    }
}

TEST (KVPlayerBars, TheActivityIndicatorTicksOnlyWhileShownAndActive)
{
    juce::Component window;
    window.setBounds (100, 100, 200, 100);
    window.addToDesktop (0);
    window.setVisible (true);
    juce::ReferenceCountedObjectPtr<LoadingAnimating> indicator (new LoadingAnimating());

    // The rows are one running story about a single indicator: each step starts from the state the
    // last one left, so their order matters. It animates only while it is active, visible and
    // inside a visible window. addChildComponent() does not change visibility, so "put in the
    // window" animates thanks to the setVisible (true) of the row before.
    struct Case { const char* what; std::function<void (LoadingAnimating&)> step; bool animating; };
    const Case cases[] = {
        { "made",                   [] (LoadingAnimating&) {},                                        false },
        { "shown in no window",     [] (LoadingAnimating& i) { i.setVisible (true); },                false },
        { "put in the window",      [&] (LoadingAnimating& i) { window.addChildComponent (i); },      true },
        { "shown at rest",          [] (LoadingAnimating& i) { i.setActive (false, true); },          false },
        { "active again",           [] (LoadingAnimating& i) { i.setActive (true, true); },           true },
        { "hidden",                 [] (LoadingAnimating& i) { i.setVisible (false); },               false },
        { "active but hidden",      [] (LoadingAnimating& i) { i.setActive (true, false); },          false },
        { "shown again",            [] (LoadingAnimating& i) { i.setVisible (true); },                true },
        { "taken off the window",   [&] (LoadingAnimating& i) { window.removeChildComponent (&i); }, false },
        { "put back",               [&] (LoadingAnimating& i) { window.addChildComponent (i); },      true },
        { "its window hidden",      [&] (LoadingAnimating&) { window.setVisible (false); },           false },
        { "its window shown again", [&] (LoadingAnimating&) { window.setVisible (true); },            true },
    };

    for (const auto& c : cases)
    {
        c.step (*indicator);
        // Read straight after the step without pumping, so starting and stopping must happen
        // within the call that causes them.
        EXPECT_EQ (indicator->isAnimating(), c.animating) << c.what;
    }
    // The window does not own its child; the counted pointer does, so the two are parted before
    // either goes away.
    window.removeChildComponent (indicator.get());
}

} // namespace KVPlayerBarsTestFile
