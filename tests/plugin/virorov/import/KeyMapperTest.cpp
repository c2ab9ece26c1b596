// Slicing a one-region preset at detected onsets and notes, and widening key ranges.

#include "plugin/virorov/import/KeyMapper.h"
#include "support/plugin/ImportFixture.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KeyMapperTestFile
{

using namespace importing;
using KVVirorov::KeyMapper;

namespace
{
    /** A sound of one sample read from a file, and a preset with one region over all of it,
        as an import leaves them. */
    struct OneSampleInstrument
    {
        DefaultGraph graph;
        Sound sound;
        // sample and preset only point to objects that sound owns. Both stay null when the file
        // cannot be opened, so tests that read a file check preset before they use it.
        Sample* sample = nullptr;
        Preset* preset = nullptr;

        explicit OneSampleInstrument (const juce::File& file)
        {
            SampleFileReader files;
            juce::String error;
            auto reader = files.createReaderFor (file, error);

            if (reader == nullptr)
            {
                // A fatal assertion returns a value and cannot be used in a constructor. The
                // failure is therefore only recorded, and the null preset tells the test to stop.
                ADD_FAILURE() << error;
                return;
            }

            auto read = SampleFileReader::readSample (*reader, file.getFullPathName(), error);
            // The address is taken before the move, because read is empty once the sound has taken
            // the sample over.
            sample = read.get();
            sound.addSample (std::move (read));
            addPresetWithTemplate();
        }

        /** An instrument of a sine sample of the given length, made in memory. */
        OneSampleInstrument (int frames, double rate)
        {
            sample = addSine (sound, "0", 441.0, rate, frames);
            addPresetWithTemplate();
        }

        // sample has to be set first, since the new region is made from it. The address of the
        // preset is kept before ownership passes to the sound.
        void addPresetWithTemplate()
        {
            auto p = std::make_unique<Preset> (sound);
            p->addRegion (AudioImporter::initNewRegion (sample));
            preset = p.get();
            sound.addPreset (std::move (p));
        }

        // The index is looked up at each call. After slicing, region (0) is therefore the first
        // slice and no longer the template, and references taken earlier must not be used.
        Region& region (int i) const { return *preset->getRegion (i); }
    };

    // In seconds and unevenly spaced, so slices of equal length could not pass. Four clicks mean
    // four slices, on keys 55 to 58.
    const std::vector<double> clickTimes { 0.5, 1.2, 2.0, 2.6 };

    // The last click at 2.6 s leaves 0.4 s for the last slice. Returning the file lets a caller
    // hand it straight to OneSampleInstrument.
    juce::File writeClicks (const juce::File& file, double rate)
    {
        auto audio = kvtest::silence (2, rate, 3.0);

        for (auto t : clickTimes)
            kvtest::addClick (audio, rate, t);

        EXPECT_TRUE (kvtest::writeWav (file, audio, rate));
        return file;
    }

    // A slice sits on a single key that is also its root, so it plays untransposed. end is
    // exclusive and equals the start of a slice that follows directly. The loop markers span the
    // whole slice.
    void expectSlice (const Region& slice, int key, uint first, uint end)
    {
        EXPECT_EQ (param (slice, Region::rootKey), key);
        EXPECT_EQ (param (slice, Region::keyLow), key);
        EXPECT_EQ (param (slice, Region::keyHigh), key);
        EXPECT_EQ (marker (slice, Region::start), first);
        EXPECT_EQ (marker (slice, Region::loopStart), first);
        EXPECT_EQ (marker (slice, Region::end), end);
        EXPECT_EQ (marker (slice, Region::loopEnd), end);
    }
}

TEST (KeyMapper, SlicesAClickTrackAtItsOnsetsWhateverTheSampleRate)
{
    kvtest::TempFolder folder;

    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        OneSampleInstrument inst (writeClicks (folder / ("clicks" + juce::String ((int) rate) + ".wav"), rate));
        ASSERT_NE (inst.preset, nullptr);
        // Counted in the sample's own frames, 132300 at 44.1 kHz and 144000 at 48 kHz; the last
        // slice has to end there.
        const auto length = (uint) inst.sample->getNumFrames();

        OnsetDetector detector;
        ASSERT_TRUE (KeyMapper::sliceSampleToOnsets (*inst.preset, detector));
        ASSERT_EQ (inst.preset->getNumRegions(), (int) clickTimes.size());

        for (int i = 0; i < inst.preset->getNumRegions(); ++i)
        {
            const auto& slice = inst.region (i);
            const auto start = marker (slice, Region::start);
            // Taking the end from the next slice's start makes expectSlice check that the slices
            // join without gap or overlap.
            const auto end = i + 1 < inst.preset->getNumRegions() ? marker (inst.region (i + 1), Region::start) : length;

            // Onsets come a few milliseconds before the attack at most.
            EXPECT_NEAR (start / rate, clickTimes[(size_t) i], 0.010) << "slice " << i;
            expectSlice (slice, 55 + i, start, end);
            EXPECT_EQ (slice.getSample(), inst.sample);
            // The loop markers are set to the slice's bounds, but looping itself is off, so a
            // slice plays once.
            EXPECT_EQ (slice.getLoopMode(), Region::None);
            EXPECT_FLOAT_EQ (value (slice, Region::attackTime_sec), 0.002f);
            EXPECT_FLOAT_EQ (value (slice, Region::releaseTime_sec), 0.125f);
            EXPECT_FALSE (slice.getParams().getParamValue<bool> (Region::reversePlayback));
        }

        // The template preset starts with batchEdit on, and a successful slicing turns it off, so
        // that an edit to one slice need not reach the others.
        EXPECT_FALSE (inst.preset->getParams().getParamValue<bool> (Preset::batchEdit));
    }
}

TEST (KeyMapper, SlicesAMelodyOnItsNotesWhateverTheSampleRate)
{
    kvtest::TempFolder folder;
    // The pitches differ from each other, so a slice's root tells which note it belongs to, and
    // the final drop to 55 shows that keys follow pitch and not order.
    const std::vector<int> melody { 60, 64, 67, 72, 55 };

    // At 48 kHz the times must still become the sample's own frames.
    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        auto audio = kvtest::silence (1, rate, 3.0);

        // The notes start at 0.2, 0.7, 1.2, 1.7 and 2.2 s and last 0.4 s, which leaves 0.1 s of
        // silence between them.
        for (size_t i = 0; i < melody.size(); ++i)
            kvtest::addTone (audio, rate, 0.2 + 0.5 * (double) i, 0.4, kvtest::midiToHz (melody[i]));

        const auto file = folder / ("melody" + juce::String ((int) rate) + ".wav");
        ASSERT_TRUE (kvtest::writeWav (file, audio, rate));
        OneSampleInstrument inst (file);
        ASSERT_NE (inst.preset, nullptr);

        NoteDetector detector;
        ASSERT_TRUE (KeyMapper::sliceSampleToRegions (*inst.preset, detector));

        for (size_t i = 0; i < melody.size(); ++i)
        {
            // The third note starts at 1.2 s: frame 52920 at 44.1 kHz, but 57600 at 48 kHz. Frames
            // counted at the wrong rate would miss by far more than the 15 ms allowed below.
            const auto expectedStart = (0.2 + 0.5 * (double) i) * rate;
            const Region* found = nullptr;

            // The first such slice: the last note is repeated up to the end of the sample.
            for (auto* slice : inst.preset->getRegions())
            {
                // Pitch and start have to match together. The tolerance grows with the rate: 0.015
                // * 48000 is 720 frames.
                if (param (*slice, Region::rootKey) == melody[i]
                     && std::abs ((double) marker (*slice, Region::start) - expectedStart) < 0.015 * rate)
                {
                    found = slice;
                    break;
                }
            }

            ASSERT_NE (found, nullptr) << "no slice for note " << i;
            EXPECT_EQ (param (*found, Region::keyLow), melody[i]);
            EXPECT_GT (marker (*found, Region::end), marker (*found, Region::start));
            // A note ends by the next one's start; the last one runs to the end of the sample.
            const auto nextStart = i + 1 < melody.size() ? (0.2 + 0.5 * (double) (i + 1) + 0.015) * rate
                                                         : (double) inst.sample->getNumFrames();
            // The same 15 ms are allowed at the end: the first note may run to 0.715 s, which is
            // frame 34320 at 48 kHz.
            EXPECT_LE (marker (*found, Region::end), nextStart);
        }
    }
}

TEST (KeyMapper, AReversedTemplateIsSlicedInItsReversedAudio)
{
    kvtest::TempFolder folder;
    const double rate = 44100.0;
    // A burst of noise from 0.5 s to 0.8 s, with hard edges at both ends.
    auto audio = kvtest::silence (1, rate, 3.0);
    // The fixed seed gives the same noise in each run, so the detected onset does not change from
    // one run to the next.
    juce::Random random (99);

    for (int i = (int) (0.5 * rate); i < (int) (0.8 * rate); ++i)
        audio.setSample (0, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

    const auto file = folder / "burst.wav";
    ASSERT_TRUE (kvtest::writeWav (file, audio, rate));

    OneSampleInstrument inst (file);
    ASSERT_NE (inst.preset, nullptr);
    // The flag has to be set before slicing, because the slicer reads it from the template region,
    // which the slices then replace.
    inst.region (0).getParams().setParamValue<bool> (Region::reversePlayback, true);

    OnsetDetector detector;
    ASSERT_TRUE (KeyMapper::sliceSampleToOnsets (*inst.preset, detector));
    ASSERT_EQ (inst.preset->getNumRegions(), 1);

    // Backwards the burst begins where it ended: 2.2 s into the reversed audio.
    const auto& slice = inst.region (0);
    // 3.0 s - 0.8 s = 2.2 s, about frame 97020. Searched forwards, the burst would be found at 0.5
    // s instead. The markers of a reversed region therefore count from the start of the reversed
    // audio.
    EXPECT_NEAR (marker (slice, Region::start) / rate, 2.2, 0.010);
    EXPECT_EQ (marker (slice, Region::end), (uint) inst.sample->getNumFrames());
    EXPECT_TRUE (slice.getParams().getParamValue<bool> (Region::reversePlayback));
}

TEST (KeyMapper, OnsetsBecomeSlicesOnConsecutiveKeysFromTheFirstOnsetToTheEnd)
{
    {
        OneSampleInstrument inst (5000, 44100.0);
        // Each onset ends the slice before it, and the last slice runs to the sample's 5000
        // frames.
        ASSERT_TRUE (KeyMapper::sliceAtOnsets (*inst.preset, { 0, 1000, 3000 }));
        ASSERT_EQ (inst.preset->getNumRegions(), 3);
        expectSlice (inst.region (0), 55, 0, 1000);
        expectSlice (inst.region (1), 56, 1000, 3000);
        expectSlice (inst.region (2), 57, 3000, 5000);
        EXPECT_FALSE (inst.preset->getParams().getParamValue<bool> (Preset::batchEdit));
    }
    {
        OneSampleInstrument inst (5000, 44100.0);
        ASSERT_TRUE (KeyMapper::sliceAtOnsets (*inst.preset, { 2000 }));
        ASSERT_EQ (inst.preset->getNumRegions(), 1);
        // The 2000 frames before the first onset belong to no slice; the first slice does not
        // reach back to 0.
        expectSlice (inst.region (0), 55, 2000, 5000);
    }
    {
        // Nothing found: the template is gone all the same.
        OneSampleInstrument inst (5000, 44100.0);
        // An empty list counts as success. False is kept for a preset that cannot be sliced, so a
        // caller has to look at the region count to learn that nothing was found.
        ASSERT_TRUE (KeyMapper::sliceAtOnsets (*inst.preset, {}));
        EXPECT_EQ (inst.preset->getNumRegions(), 0);
    }
}

TEST (KeyMapper, MoreOnsetsThanKeysEndWithOneSlicePerKeyUpTo127)
{
    // 73 onsets fill keys 55 to 127 exactly, since 127 - 55 + 1 = 73. The larger counts, with 255
    // and 256 on both sides of what eight bits hold, have to end with the same slices.
    for (size_t count : { (size_t) 73, (size_t) 255, (size_t) 256, (size_t) 300, (size_t) 1000 })
    {
        SCOPED_TRACE (count);
        // Longer than the last onset of the largest case, 999 * 100 = 99900, so that each onset
        // lies inside the sample.
        const int frames = 200000;
        OneSampleInstrument inst (frames, 44100.0);
        std::vector<uint32_t> onsets;

        for (size_t i = 0; i < count; ++i)
            onsets.push_back ((uint32_t) (i * 100));

        ASSERT_TRUE (KeyMapper::sliceAtOnsets (*inst.preset, onsets));
        ASSERT_EQ (inst.preset->getNumRegions(), KeyMapper::maxSequentialSlices);

        for (int i = 0; i < inst.preset->getNumRegions(); ++i)
        {
            // The slice on key 127 starts at 72 * 100 = 7200 and runs to the end of the sample,
            // even when a further onset follows at 7300. The audio after the last key is not lost.
            const auto last = i + 1 == inst.preset->getNumRegions();
            expectSlice (inst.region (i), 55 + i, (uint) (i * 100), last ? (uint) frames : (uint) ((i + 1) * 100));
        }
    }
}

TEST (KeyMapper, NotesBecomeSlicesOnTheirPitchesInTheSamplesOwnFrames)
{
    {
        OneSampleInstrument inst (100000, 44100.0);
        // A note is given as start and end in seconds, then its pitch: 0.5 * 44100 = 22050 and
        // 1.25 * 44100 = 55125.
        ASSERT_TRUE (KeyMapper::sliceAtNotes (*inst.preset, { { 0.5, 1.25, 62 } }));
        ASSERT_EQ (inst.preset->getNumRegions(), 1);
        expectSlice (inst.region (0), 62, 22050, 55125);
    }
    {
        // Times past the sample end at its last frame; pitches above 127 play on 127.
        OneSampleInstrument inst (100000, 48000.0);
        ASSERT_TRUE (KeyMapper::sliceAtNotes (*inst.preset, { { 0.5, 1.25, 62 }, { 1.5, 9.0, 200 } }));
        ASSERT_EQ (inst.preset->getNumRegions(), 2);
        expectSlice (inst.region (0), 62, 24000, 60000);
        // 1.5 * 48000 = 72000. The end, 9.0 * 48000 = 432000, is cut to the sample's 100000
        // frames, and pitch 200 is cut to 127.
        expectSlice (inst.region (1), 127, 72000, 100000);
    }
}

TEST (KeyMapper, SlicersRefuseASoundOfTwoSamplesOrAPresetWithoutRegions)
{
    OneSampleInstrument inst (5000, 44100.0);
    // The preset's region still plays the first sample alone; the second one in the sound is
    // enough to make the slicers refuse.
    addSine (inst.sound, "second", 220.0, 44100.0, 5000);
    OnsetDetector onsets;
    NoteDetector notes;

    EXPECT_FALSE (KeyMapper::sliceSampleToOnsets (*inst.preset, onsets));
    EXPECT_FALSE (KeyMapper::sliceSampleToRegions (*inst.preset, notes));
    EXPECT_FALSE (KeyMapper::sliceAtOnsets (*inst.preset, { 0, 100 }));
    // A refusal comes before the template is touched: its region, its end marker and batchEdit are
    // as they were.
    ASSERT_EQ (inst.preset->getNumRegions(), 1);
    EXPECT_EQ (marker (inst.region (0), Region::end), 5000u);
    EXPECT_TRUE (inst.preset->getParams().getParamValue<bool> (Preset::batchEdit));

    DefaultGraph graph;
    Sound sound;
    addSine (sound, "0", 441.0, 44100.0, 5000);
    Preset empty (sound);
    // This sound holds just one sample, so here the refusal can only come from the missing
    // template region.
    EXPECT_FALSE (KeyMapper::sliceSampleToOnsets (empty, onsets));
    EXPECT_FALSE (KeyMapper::sliceAtNotes (empty, { { 0.0, 0.1, 60 } }));
    EXPECT_EQ (empty.getNumRegions(), 0);
}

TEST (KeyMapper, GapFillingLetsEveryKeyPlay)
{
    struct Case
    {
        std::vector<int> roots;
        std::vector<std::pair<int, int>> ranges;   // per region, after filling
    };

    // Neighbouring roots meet at their midpoint, rounded down, which goes to the lower one: (40 +
    // 48) / 2 = 44 and (48 + 60) / 2 = 54. Regions on the same root get the same range. The second
    // case holds the same roots in another order, so the result must not depend on region order.
    const std::vector<Case> cases {
        { { 40, 48, 48, 60 }, { { 0, 44 }, { 45, 54 }, { 45, 54 }, { 55, 127 } } },
        { { 60, 48, 40, 48 }, { { 55, 127 }, { 45, 54 }, { 0, 44 }, { 45, 54 } } },
        // Adjacent roots keep their own spans between them.
        { { 60, 61 }, { { 0, 60 }, { 61, 127 } } },
        { { 64 }, { { 0, 127 } } },
        { { 48, 50, 52 }, { { 0, 49 }, { 50, 51 }, { 52, 127 } } },
    };

    for (const auto& c : cases)
    {
        OneSampleInstrument inst (1000, 44100.0);
        // The region put in at index 0 takes the template's place, so region i belongs to roots[i]
        // in the checks below. Each region starts on its root key alone, which leaves the gaps to
        // fill.
        inst.preset->insertRegion (regionFor (inst.sample, c.roots[0], c.roots[0], c.roots[0]), 0);

        for (size_t i = 1; i < c.roots.size(); ++i)
            inst.preset->addRegion (regionFor (inst.sample, c.roots[i], c.roots[i], c.roots[i]));

        KeyMapper::fillInPlayableRangeKeyboardGaps (*inst.preset);

        for (size_t i = 0; i < c.roots.size(); ++i)
        {
            const auto& region = inst.region ((int) i);
            EXPECT_EQ (param (region, Region::keyLow), c.ranges[i].first) << "region " << i << " of case " << c.roots.size();
            EXPECT_EQ (param (region, Region::keyHigh), c.ranges[i].second) << "region " << i << " of case " << c.roots.size();
        }
    }

    DefaultGraph graph;
    Sound sound;
    Preset empty (sound);
    // With no regions there is no lowest or highest root to widen; the call has to return without
    // adding one.
    KeyMapper::fillInPlayableRangeKeyboardGaps (empty);
    EXPECT_EQ (empty.getNumRegions(), 0);
}

TEST (KeyMapper, TheKeyboardSeesRootsAndEveryMappedKeyOnce)
{
    OneSampleInstrument inst (1000, 44100.0);
    inst.preset->insertRegion (regionFor (inst.sample, 11, 10, 12), 0);
    inst.preset->addRegion (regionFor (inst.sample, 13, 12, 14));
    inst.preset->addRegion (regionFor (inst.sample, 11, 11, 11));

    // One root per region in preset order, so 11 appears twice. Duplicates are not removed here,
    // unlike in the list of keys below.
    EXPECT_EQ (KeyMapper::getRootNotesOfAllRegions (*inst.preset), juce::Array<int> (11, 13, 11));

    // The 99 already in the array shows that keys are added to what the caller passes in and that
    // the array is not cleared first.
    juce::Array<int> keys { 99 };
    KeyMapper::findAndAddAllActiveNotes (*inst.preset, keys);
    // The ranges 10 to 12, 12 to 14 and 11 to 11 overlap on keys 11 and 12, yet each key is added
    // once.
    EXPECT_EQ (keys, juce::Array<int> (99, 10, 11, 12, 13, 14));
}

} // namespace KeyMapperTestFile
