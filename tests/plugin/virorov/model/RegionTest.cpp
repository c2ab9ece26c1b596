/*
 * Checks a Region from its default settings to its XML form: how parameters convert and limit
 * values, how the markers follow the sample, and which notes a region answers. A test builds a
 * silent or sine Sample, lends the region a raw pointer to it and then works through typed
 * parameters and the region's methods. Order counts, because the range of the four markers comes
 * from the sample: setSample goes first, then the markers and the loop mode, then whatever
 * computes from them. Tables of cases drive the conversion, bounds and zoom tests.
 */
#include <gtest/gtest.h>

#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/model/Sample.h"
#include "support/CountingAllocator.h"

#include <cfloat>
#include <cmath>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RegionTestFile
{

using Region = KVVirorov::Preset::Region;

namespace
{
    using uchar = unsigned char;
    using uint = unsigned int;

    // The path doubles as the sample's ID: WritesAndReadsItsPartOfThePresetXml expects this same
    // "3" as regionSampleID, so the two have to change together.
    std::unique_ptr<KVVirorov::Sample> sampleOf (const juce::AudioBuffer<float>& audio)
    {
        auto sample = std::make_unique<KVVirorov::Sample>();
        sample->setSampleRate (44100.0);
        sample->setBitsPerSample (16);
        sample->setPath ("3");
        sample->setData (audio);
        return sample;
    }

    std::unique_ptr<KVVirorov::Sample> silentSample (int numFrames)
    {
        juce::AudioBuffer<float> audio (2, numFrames);
        audio.clear();
        return sampleOf (audio);
    }

    // Each write is limited to the marker's current range, which runs from 0 to the sample's frame
    // count. With 1000 frames an end of 2000 is stored as 1000; with no sample each marker becomes
    // 0. Call setSample first.
    void setMarkers (Region& r, uint start, uint end, uint loopStart, uint loopEnd)
    {
        auto& p = r.getParams();
        p.setParamValue<uint> (Region::start, start);
        p.setParamValue<uint> (Region::end, end);
        p.setParamValue<uint> (Region::loopStart, loopStart);
        p.setParamValue<uint> (Region::loopEnd, loopEnd);
    }

    std::array<uint, 4> markers (const Region& r)
    {
        const auto& p = r.getParams();
        return { p.getParamValue<uint> (Region::start), p.getParamValue<uint> (Region::end),
                 p.getParamValue<uint> (Region::loopStart), p.getParamValue<uint> (Region::loopEnd) };
    }
}

TEST (Region, HasTheFortyTwoParametersOfItsTableWithTheirDefaults)
{
    Region r;
    const auto& p = r.getParams();
    ASSERT_EQ (p.size(), 42);

    EXPECT_EQ (p.getParam (Region::channelLow)->getXmlTag(), "channelLow");
    EXPECT_EQ (p.getParam (Region::pitchEnvelopeReleaseEnabled)->getXmlTag(), "pitchEnvelopeReleaseEnabled");
    EXPECT_EQ (p.getParam (Region::waveformViewerZoomXPositionProportion)->getXmlTag(), "waveformViewerZoomXPositionProportion");

    EXPECT_EQ (p.getParamValue<uchar> (Region::channelLow), 1);
    EXPECT_EQ (p.getParamValue<uchar> (Region::channelHigh), 16);
    EXPECT_EQ (p.getParamValue<uchar> (Region::keyHigh), 127);
    EXPECT_EQ (p.getParamValue<uchar> (Region::rootKey), 60);
    EXPECT_FLOAT_EQ (p.getParamValue<float> (Region::pitchKeyTrack), 1.0f);
    EXPECT_FLOAT_EQ (p.getParamValue<float> (Region::bendDown), -2.0f);
    EXPECT_FLOAT_EQ (p.getParamValue<float> (Region::attackTime_sec), 0.002f);
    EXPECT_FLOAT_EQ (p.getParamValue<float> (Region::releaseTime_sec), 0.125f);
    EXPECT_FLOAT_EQ (p.getParamValue<float> (Region::startingPitchOctaveValue), -48.0f);
    EXPECT_FLOAT_EQ (p.getParamValue<float> (Region::gain), 1.0f);
    EXPECT_EQ (p.getTypedParam<float> (Region::waveformViewerZoomFactor).getRange().getEnd(), FLT_MAX);
    EXPECT_EQ (p.getTypedParam<uint> (Region::end).getRange(), juce::Range<uint> (0, 0));
    EXPECT_EQ (p.getParamValue<int> (Region::loopMode), Region::None);
    EXPECT_FALSE (p.getParamValue<bool> (Region::reversePlayback));
    EXPECT_TRUE (p.getParamValue<bool> (Region::searchZeroCrossings));
    EXPECT_EQ (r.getSample(), nullptr);
    EXPECT_EQ (r.getPreset(), nullptr);
    EXPECT_EQ (r.getVoice(), nullptr);
}

//==============================================================================
struct ConversionCase
{
    int index;
    float normalised;
    float value;        // what the normalised position gives
    float backTo;       // what that value reads as
};

class RegionConversion : public ::testing::TestWithParam<ConversionCase> {};

// Sets a parameter by position, then reads both the value and the position again. The second
// reading differs from the first position where a scale has whole steps: 0.51 on -48 to 48 gives
// 0.96, which is stored as 1, and that reads as 49 / 96, about 0.5104.
TEST_P (RegionConversion, MapsNormalisedPositionsAsItsTableSays)
{
    const auto& c = GetParam();
    Region r;
    auto& p = r.getParams();

    p.setParamWithNormalizedValue<float> (c.index, c.normalised);
    // The relative part suits large values and the fixed part keeps a margin where the expected
    // value is 0: a 10 may be off by about 0.0001, a 0 by 0.000001.
    EXPECT_NEAR (p.getParamValue<float> (c.index), c.value, std::abs (c.value) * 1e-5f + 1e-6f) << c.index;
    EXPECT_NEAR (p.getNormalizedParamValue<float> (c.index), c.backTo, 1e-5f) << c.index;
}

// Attack covers four decades up to 10, so its middle is 0.001 * 10^2 = 0.1, but its lowest
// position gives 0 and not 0.001. Decay covers three: two thirds of the way is 0.01 * 10^2 = 1.
// Gain at half is 10, as on a straight line from 0 to 20.
INSTANTIATE_TEST_SUITE_P (Table, RegionConversion, ::testing::Values (
    ConversionCase { Region::attackTime_sec, 0.0f, 0.0f, 0.0f },           // A: an exact zero
    ConversionCase { Region::attackTime_sec, 0.5f, 0.1f, 0.5f },
    ConversionCase { Region::attackTime_sec, 1.0f, 10.0f, 1.0f },
    ConversionCase { Region::attackCurve, 0.25f, -5.0f, 0.25f },           // B
    ConversionCase { Region::decayTime_sec, 0.0f, 0.01f, 0.0f },           // C: three decades from 0.01
    ConversionCase { Region::decayTime_sec, 2.0f / 3.0f, 1.0f, 2.0f / 3.0f },
    ConversionCase { Region::pitchReleaseTime_sec, 1.0f, 10.0f, 1.0f },
    ConversionCase { Region::startingPitchOctaveValue, 0.51f, 1.0f, 49.0f / 96.0f },  // D: whole steps
    ConversionCase { Region::startingPitchOctaveValue, 0.0f, -48.0f, 0.0f },
    ConversionCase { Region::gain, 0.5f, 10.0f, 0.5f },                    // linear
    ConversionCase { Region::pan, 0.25f, -0.5f, 0.25f }));

// Decay's scale starts at 0.01 and a logarithm has no finite value at 0, so the position has to be
// held at exactly 0.
TEST (Region, ATimeOfZeroReadsAsTheBottomOfItsScale)
{
    Region r;
    r.getParams().setParamValue<float> (Region::decayTime_sec, 0.0f);
    EXPECT_EQ (r.getParams().getNormalizedParamValue<float> (Region::decayTime_sec), 0.0f);
}

//==============================================================================
TEST (Region, SetSampleBoundsTheMarkersButLeavesTheirValues)
{
    Region r;
    setMarkers (r, 5, 5, 5, 5);
    EXPECT_EQ (markers (r), (std::array<uint, 4> { 0, 0, 0, 0 }));

    auto sample = silentSample (1000);
    r.setSample (sample.get());
    EXPECT_EQ (r.getSample(), sample.get());
    EXPECT_EQ (r.getParams().getTypedParam<uint> (Region::loopEnd).getRange(), juce::Range<uint> (0, 1000));
    // A new sample widens the ranges and moves no marker: end stays 0 here until checkSampleBounds
    // or a write changes it.
    EXPECT_EQ (markers (r), (std::array<uint, 4> { 0, 0, 0, 0 }));

    setMarkers (r, 5, 2000, 6, 7);
    EXPECT_EQ (markers (r), (std::array<uint, 4> { 5, 1000, 6, 7 }));
}

struct BoundsCase
{
    const char* description;
    std::array<uint, 4> before;
    std::array<uint, 4> after;
    int rangeEnd;      // the markers' range while they are set (a larger, earlier sample)
};

class RegionBounds : public ::testing::TestWithParam<BoundsCase> {};

// The larger sample is there to let markers past frame 1000 be stored. setSample then swaps in the
// 1000-frame one without touching them: had it cut an end of 1200 to 1000, checkSampleBounds would
// have kept that 1000, as the third case does, and the expected 999 would not appear.
TEST_P (RegionBounds, CheckSampleBoundsBringsTheMarkersInside)
{
    const auto& c = GetParam();
    auto larger = silentSample (c.rangeEnd);
    auto sample = silentSample (1000);

    Region r;
    r.setSample (larger.get());
    setMarkers (r, c.before[0], c.before[1], c.before[2], c.before[3]);
    r.setSample (sample.get());
    r.checkSampleBounds();

    EXPECT_EQ (markers (r), c.after) << c.description;
}

// An end of 0 or past 1000 becomes 999, the last frame, and a start past the sample returns to 0.
// Loop markers in the wrong order are exchanged, while a pair beyond the sample becomes the whole
// sample, 0 and 999.
INSTANTIATE_TEST_SUITE_P (Markers, RegionBounds, ::testing::Values (
    BoundsCase { "a new region", { 0, 0, 0, 0 }, { 0, 999, 0, 0 }, 1000 },
    BoundsCase { "end past the sample", { 0, 1200, 0, 0 }, { 0, 999, 0, 0 }, 2000 },
    BoundsCase { "end at the sample's length stays", { 0, 1000, 0, 0 }, { 0, 1000, 0, 0 }, 2000 },
    BoundsCase { "start past the sample", { 1001, 500, 0, 0 }, { 0, 500, 0, 0 }, 2000 },
    BoundsCase { "loop markers in the wrong order", { 0, 999, 800, 300 }, { 0, 999, 300, 800 }, 1000 },
    BoundsCase { "loop markers past the sample", { 0, 999, 1500, 1400 }, { 0, 999, 0, 999 }, 2000 }));

TEST (Region, WithoutASampleBoundsSnappingAndZoomDoNothing)
{
    Region r;
    r.checkSampleBounds();
    r.setSampleMarkerParamToNearestZeroCrossing (Region::loopStart);
    r.updateWaveformZoomInfo();

    EXPECT_EQ (markers (r), (std::array<uint, 4> { 0, 0, 0, 0 }));
    EXPECT_FLOAT_EQ (r.getParams().getParamValue<float> (Region::waveformViewerZoomFactor), 1.0f);
}

//==============================================================================
struct ZoomCase
{
    Region::tLoopMode mode;
    std::array<uint, 4> markers;
    float factor;
    float position;
};

class RegionZoom : public ::testing::TestWithParam<ZoomCase> {};

TEST_P (RegionZoom, ShowsExactlyTheSpanOfTheMarkers)
{
    const auto& c = GetParam();
    auto sample = silentSample (1000);
    Region r;
    r.setSample (sample.get());
    setMarkers (r, c.markers[0], c.markers[1], c.markers[2], c.markers[3]);
    r.setLoopMode (c.mode);
    r.updateWaveformZoomInfo();

    EXPECT_FLOAT_EQ (r.getParams().getParamValue<float> (Region::waveformViewerZoomFactor), c.factor);
    EXPECT_FLOAT_EQ (r.getParams().getParamValue<float> (Region::waveformViewerZoomXPositionProportion), c.position);
}

// In the looping modes the span goes from the lowest to the highest of the four markers: 50 to 700
// is 650 frames, so the factor is 1000 / 650 and the position 50 / 1000. OneShot and None use
// start and end alone: 100 to 600 gives 1000 / 500 = 2 and 0.1.
INSTANTIATE_TEST_SUITE_P (Spans, RegionZoom, ::testing::Values (
    ZoomCase { Region::Continuous, { 100, 600, 50, 700 }, 1000.0f / 650.0f, 0.05f },
    ZoomCase { Region::Sustain, { 100, 600, 50, 700 }, 1000.0f / 650.0f, 0.05f },
    ZoomCase { Region::OneShot, { 100, 600, 50, 700 }, 2.0f, 0.1f },
    ZoomCase { Region::None, { 600, 100, 0, 0 }, 2.0f, 0.1f },          // start after end: the span still counts
    ZoomCase { Region::None, { 0, 1000, 0, 0 }, 1.0f, 0.0f },
    ZoomCase { Region::None, { 300, 300, 0, 0 }, 1.0f, 0.0f }));         // an empty span changes nothing

//==============================================================================
TEST (Region, ZonesByKeyAndVelocityButNotByChannel)
{
    Region r;
    auto& p = r.getParams();
    p.setParamValue<uchar> (Region::keyLow, 48);
    p.setParamValue<uchar> (Region::keyHigh, 59);
    // Channel limits of 5 to 5 are stored but not applied: channels 1 and 16 still pass below.
    p.setParamValue<uchar> (Region::channelLow, 5);
    p.setParamValue<uchar> (Region::channelHigh, 5);

    EXPECT_FALSE (r.appliesToNote (47));
    EXPECT_TRUE (r.appliesToNote (48));
    EXPECT_TRUE (r.appliesToNote (59));
    EXPECT_FALSE (r.appliesToNote (60));
    EXPECT_TRUE (r.appliesToChannel (1));
    EXPECT_TRUE (r.appliesToChannel (16));

    // On the scale of 0 to 127, 0.49 is 62.23 and falls under the limit of 64. The low limit is
    // inclusive: 0.5 passes with it at 64, and fails further down once the high limit is 63.
    p.setParamValue<uchar> (Region::velocityLow, 64);
    EXPECT_TRUE (r.appliesToVelocity (0.5f));       // 0.5 is velocity 64
    EXPECT_FALSE (r.appliesToVelocity (0.49f));

    p.setParamValue<uchar> (Region::velocityLow, 0);
    p.setParamValue<uchar> (Region::velocityHigh, 63);
    EXPECT_FALSE (r.appliesToVelocity (0.5f));

    // Created after the parameter writes, so that it counts only the allocations of the queries
    // themselves.
    kvtest::AllocationCounter counter;
    bool any = false;
    // The old value of any stands on the right so that the queries go on running after the first
    // match at note 48; on the left it would cut them short.
    for (int note = 0; note < 128; ++note)
        any = (r.appliesToNote (note) && r.appliesToVelocity (0.3f) && r.appliesToChannel (1)) || any;
    EXPECT_EQ (counter.count(), 0u);
    EXPECT_TRUE (any);
}

TEST (Region, LeavingLoopModeNoneTurnsZeroCrossingSearchOn)
{
    Region r;
    auto& p = r.getParams();
    p.setParamValue<bool> (Region::searchZeroCrossings, false);

    r.setLoopMode (Region::Continuous);
    EXPECT_TRUE (p.getParamValue<bool> (Region::searchZeroCrossings));
    EXPECT_TRUE (r.isLooping());

    // The next change goes from one looping mode to another and does not start at None, so the
    // stored false stays.
    p.setParamValue<bool> (Region::searchZeroCrossings, false);
    r.setLoopMode (Region::Sustain);
    EXPECT_FALSE (p.getParamValue<bool> (Region::searchZeroCrossings));
    EXPECT_TRUE (r.isLooping());

    r.setLoopMode (Region::OneShot);
    EXPECT_FALSE (r.isLooping());
    // A stored value above the last mode (an old or damaged file) reads as the last mode.
    p.setParamValue<int> (Region::loopMode, 9);
    EXPECT_EQ (r.getLoopMode(), Region::Sustain);
}

// The sine rises at 50, 150 and so on and falls at 100, 200 and so on. From 433 the nearest rise
// is 450. From 880 the closest zero is 900, but the sine falls there, so the marker goes back to
// 850. Start is no loop marker and keeps 133.
TEST (Region, SnapsOnlyLoopMarkersToTheNearestRisingZeroOfThePlayedData)
{
    // A sine that rises through zero every 100 frames, after 50 silent frames.
    juce::AudioBuffer<float> audio (1, 1050);
    audio.clear();
    for (int i = 50; i < 1050; ++i)
        audio.setSample (0, i, (float) std::sin (2.0 * 3.14159265358979323846 * (i - 50) / 100.0));

    auto sample = sampleOf (audio);
    Region r;
    r.setSample (sample.get());
    setMarkers (r, 133, 1000, 433, 880);

    r.setSampleMarkerParamToNearestZeroCrossing (Region::start);
    EXPECT_EQ (markers (r)[0], 133u);

    r.setSampleMarkerParamToNearestZeroCrossing (Region::loopStart);
    r.setSampleMarkerParamToNearestZeroCrossing (Region::loopEnd);
    EXPECT_EQ (markers (r)[2], 450u);
    EXPECT_EQ (markers (r)[3], 850u);

    // Reversed, the markers count from the end and the rising points lie elsewhere.
    r.getParams().setParamValue<bool> (Region::reversePlayback, true);
    // Reversed frame j holds original frame 1049 - j, so the falling zero at 600 becomes a rising
    // one at 449. The search starts from 450, where the last one left the marker.
    r.setSampleMarkerParamToNearestZeroCrossing (Region::loopStart);
    const auto& reversed = sample->getReversedData();
    const int snapped = (int) markers (r)[2];
    EXPECT_NE (snapped, 450);
    // One frame beside a zero the sine already reads about 0.063, so 0.001 does not admit a
    // neighbour. The next check tells a rise from a fall and from the silence at the end, where
    // neighbours are equal.
    EXPECT_LE (std::abs (reversed.getSample (0, snapped)), 0.001f);
    EXPECT_LT (reversed.getSample (0, snapped - 1), reversed.getSample (0, snapped + 1));
}

//==============================================================================
TEST (Region, CopiesAreIndependentAndFollowTheSourcesSample)
{
    auto sample = silentSample (1000);
    Region source;
    source.setSample (sample.get());
    source.getParams().setParamValue<float> (Region::gain, 3.0f);
    setMarkers (source, 10, 900, 100, 800);

    Region::Ptr copy (new Region (source));
    EXPECT_EQ (copy->getSample(), sample.get());
    EXPECT_EQ (markers (*copy), markers (source));
    EXPECT_EQ (copy->getParams().getTypedParam<uint> (Region::end).getRange(), juce::Range<uint> (0, 1000));

    copy->getParams().setParamValue<float> (Region::gain, 5.0f);
    EXPECT_FLOAT_EQ (source.getParams().getParamValue<float> (Region::gain), 3.0f);

    // This target starts with a marker range of 0 to 50. Assignment has to bring over the source's
    // range as well as its values, or an end of 900 could not be held.
    auto other = silentSample (50);
    Region assigned;
    assigned.setSample (other.get());
    assigned = source;
    EXPECT_EQ (assigned.getSample(), sample.get());
    EXPECT_FLOAT_EQ (assigned.getParams().getParamValue<float> (Region::gain), 3.0f);
    EXPECT_EQ (markers (assigned), markers (source));

    Region unset;
    assigned = unset;
    EXPECT_EQ (assigned.getSample(), nullptr);
}

TEST (Region, WritesAndReadsItsPartOfThePresetXml)
{
    auto sample = silentSample (1000);
    Region source;
    source.setSample (sample.get());
    setMarkers (source, 10, 900, 100, 800);
    source.getParams().setParamValue<float> (Region::transpose, -12.0f);
    source.getParams().setParamValue<float> (Region::fineTune, 0.25f);
    source.setLoopMode (Region::Continuous);

    juce::XmlElement element ("region");
    source.writeSampleID (&element);
    source.writeParamData (&element);
    EXPECT_EQ (element.getStringAttribute ("regionSampleID"), "3");
    ASSERT_NE (element.getChildByName ("regionParameters"), nullptr);
    EXPECT_EQ (element.getChildByName ("regionParameters")->getNumChildElements(), 42);

    const auto text = juce::parseXML (element.toString());
    EXPECT_EQ (Region::readSampleID (*text), "3");

    Region target;
    // The sample comes before the data, because without one the markers' range is 0 to 0.
    target.setSample (sample.get());
    ASSERT_TRUE (target.readParamData (*text));
    EXPECT_EQ (markers (target), markers (source));
    EXPECT_FLOAT_EQ (target.getPitchOffset(), -11.75f);
    EXPECT_EQ (target.getLoopMode(), Region::Continuous);

    juce::XmlElement foreign (element);
    foreign.setTagName ("regionX");
    EXPECT_EQ (Region::readSampleID (foreign), "");
    EXPECT_FALSE (target.readParamData (foreign));

    juce::XmlElement bare ("region");
    EXPECT_FALSE (target.readParamData (bare));
    EXPECT_EQ (Region::readSampleID (bare), "");
}

TEST (Region, OrdersByRootKey)
{
    Region::Ptr low (new Region()), high (new Region()), sameAsLow (new Region());
    low->getParams().setParamValue<uchar> (Region::rootKey, 36);
    high->getParams().setParamValue<uchar> (Region::rootKey, 72);
    sameAsLow->getParams().setParamValue<uchar> (Region::rootKey, 36);

    EXPECT_LT (Region::RegionRootNoteComparator::compareElements (low.get(), high.get()), 0);
    EXPECT_GT (Region::RegionRootNoteComparator::compareElements (high.get(), low.get()), 0);
    EXPECT_EQ (Region::RegionRootNoteComparator::compareElements (low.get(), sameAsLow.get()), 0);

    juce::ReferenceCountedArray<Region> list;
    list.add (high);
    list.add (low);
    list.add (sameAsLow);
    Region::RegionRootNoteComparator comparator;
    // The true keeps tied elements in the order they were added, so low comes before sameAsLow,
    // both at 36.
    list.sort (comparator, true);
    EXPECT_EQ (list[0], low);
    EXPECT_EQ (list[1], sameAsLow);
    EXPECT_EQ (list[2], high);
}

} // namespace RegionTestFile
