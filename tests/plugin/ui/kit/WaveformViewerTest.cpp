// The waveform viewer's markers: placement, the rules by which they push each other, what
// the listeners hear, zoom, the playhead and the empty state.

#include "plugin/ui/kit/WaveformViewer.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace WaveformViewerTestFile
{

namespace
{
    struct Heard : public WaveformViewer::Listener
    {
        void waveformStartOffsetChanged (float p, int i) override { calls.add ("start " + juce::String (p, 3) + " #" + juce::String (i)); }
        void waveformEndOffsetChanged (float p, int i) override   { calls.add ("end " + juce::String (p, 3) + " #" + juce::String (i)); }
        void waveformStartLoopChanged (float p, int i) override   { calls.add ("loopStart " + juce::String (p, 3) + " #" + juce::String (i)); }
        void waveformEndLoopChanged (float p, int i) override     { calls.add ("loopEnd " + juce::String (p, 3) + " #" + juce::String (i)); }
        juce::StringArray calls;
    };

    juce::AudioBuffer<float> tone()
    {
        juce::AudioBuffer<float> buffer (1, 4410);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (0, i, std::sin (0.05f * (float) i));
        return buffer;
    }

    struct Viewer : public ::testing::Test
    {
        void SetUp() override
        {
            viewer.setSize (400, 92);
            viewer.addListener (&heard);
            viewer.setLoopMasksVisible (true);
            viewer.setCurrentSample (sample, 44100.0, 3, juce::Colours::green, 0.25f, 0.75f, 0.4f, 0.6f);
        }

        juce::AudioFormatManager formats;
        juce::AudioBuffer<float> sample = tone();
        WaveformViewer viewer { formats };
        Heard heard;
    };
}

TEST_F (Viewer, MarkersArePlacedAtTheirProportionsSilently)
{
    EXPECT_EQ (viewer.getStartMask().getWidth(), 115);
    EXPECT_FLOAT_EQ (viewer.getStartMask().getProportionalPosition(), 0.25f);
    EXPECT_FLOAT_EQ (viewer.getEndMask().getProportionalPosition(), 0.75f);
    EXPECT_FLOAT_EQ (viewer.getLoopStartMask().getProportionalPosition(), 0.4f);
    EXPECT_FLOAT_EQ (viewer.getLoopEndMask().getProportionalPosition(), 0.6f);
    EXPECT_TRUE (heard.calls.isEmpty());

    // The loop end never starts left of the viewer; the end may sit at 0.
    viewer.setEndLoopProportion (0.0f);
    EXPECT_EQ (viewer.getLoopEndMask().getX() + WaveformMask::handleWidth, 15);
    viewer.setEndOffsetProportion (0.0f);
    EXPECT_EQ (viewer.getEndMask().getX() + WaveformMask::handleWidth, 0);
}

TEST_F (Viewer, AStartDraggedPastTheEndPushesTheLoopEndAndTheEnd)
{
    // As the handle's drag does: the start mask grows to a marker at 0.9.
    viewer.getStartMask().setBounds (0, 0, 360 + WaveformMask::handleWidth, 92);

    EXPECT_FLOAT_EQ (viewer.getEndMask().getProportionalPosition(), 0.9f);
    EXPECT_FLOAT_EQ (viewer.getLoopEndMask().getProportionalPosition(), 0.9f);
    // The pushed loop end pushes the end in turn; each pushed marker is heard before the one that pushed it.
    EXPECT_EQ (heard.calls.joinIntoString (", "), "end 0.900 #3, loopEnd 0.900 #3, start 0.900 #3");

    // An end moved before the loop start pulls the loop end and the start back, and the
    // loop end pulls the loop start.
    heard.calls.clear();
    viewer.setEndOffsetProportion (0.2f);
    EXPECT_FLOAT_EQ (viewer.getStartMask().getProportionalPosition(), 0.2f);
    EXPECT_FLOAT_EQ (viewer.getLoopEndMask().getProportionalPosition(), 0.2f);
    EXPECT_FLOAT_EQ (viewer.getLoopStartMask().getProportionalPosition(), 0.2f);
    EXPECT_TRUE (heard.calls.contains ("end 0.200 #3"));
}

TEST_F (Viewer, ZoomKeepsEveryMarkerWithoutTellingTheListeners)
{
    auto* owned = new WaveformViewer (formats);
    WaveformViewerWithViewport zoomable (owned);
    zoomable.setSize (400, 100);
    owned->addListener (&heard);
    owned->setCurrentSample (sample, 44100.0, 1, juce::Colours::green, 0.25f, 0.75f, 0.4f, 0.6f);

    zoomable.setHorizontalZoomFactor (2.0f);
    EXPECT_EQ (owned->getWidth(), 800);
    EXPECT_EQ (owned->getHeight(), 92);
    EXPECT_FLOAT_EQ (owned->getStartMask().getProportionalPosition(), 0.25f);
    EXPECT_FLOAT_EQ (owned->getEndMask().getProportionalPosition(), 0.75f);
    EXPECT_FLOAT_EQ (owned->getLoopEndMask().getProportionalPosition(), 0.6f);

    zoomable.setHorizontalZoomFactor (0.5f);
    EXPECT_EQ (owned->getWidth(), 400);
    EXPECT_TRUE (heard.calls.isEmpty());
}

TEST (WaveformViewerWithPlayhead, APlayheadHiddenBelowZeroAndPlacedByProportion)
{
    juce::AudioFormatManager formats;
    WaveformViewerWithPlayhead viewer (formats);
    viewer.setSize (400, 92);

    viewer.setPlayheadPosition (-1.0f);
    EXPECT_FALSE (viewer.getPlayhead().isVisible());
    viewer.setPlayheadPosition (0.5f);
    EXPECT_TRUE (viewer.getPlayhead().isVisible());
    EXPECT_EQ (viewer.getPlayhead().getIndicator().getX(), 200);
    EXPECT_EQ (viewer.getPlayhead().getIndicator().getWidth(), 1);
}

TEST_F (Viewer, ClearedItTakesNoDragsAndTellsNothing)
{
    viewer.clear();
    EXPECT_EQ (viewer.getIndex(), -1);
    EXPECT_FALSE (viewer.getStartMask().getHandle().isVisible());
    viewer.getStartMask().setBounds (0, 0, 200, 92);
    EXPECT_TRUE (heard.calls.isEmpty());
}

} // namespace WaveformViewerTestFile
