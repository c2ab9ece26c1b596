/*
 * Cuts the single sample of a sound into regions at detected onsets or notes, and widens or lists
 * the keys that a preset's regions cover. The slicers use the preset's first region as a template:
 * its sample and playback direction decide which audio the markers count in. Slices are added
 * first and the template is removed last. The variants that take a detector run it on that audio
 * and pass its result to sliceAtOnsets or sliceAtNotes, which look the template up again. A false
 * answer comes before any change to the preset.
 */
#include "plugin/virorov/import/KeyMapper.h"

#include "plugin/dsp/MidiKeys.h"
#include "plugin/virorov/model/Region.h"
#include "plugin/virorov/model/Sample.h"
#include "plugin/virorov/model/Sound.h"

#include <algorithm>
#include <cmath>

namespace KVVirorov
{
    namespace
    {
        using Region = Preset::Region;
        using uchar = unsigned char;
        using uint = unsigned int;

        /** The region a slicer cuts up, and the audio its markers count in. */
        struct Template
        {
            Region::Ptr region;
            const Sample* sample = nullptr;
            bool reversed = false;

            const juce::AudioBuffer<float>& audio() const
            {
                return reversed ? sample->getReversedData() : sample->getData();
            }

            juce::int64 length() const { return audio().getNumSamples(); }

            /** The rate the detectors label the audio with, so that their positions and times
                are those of the sample itself. */
            double sampleRate() const { return sample->getSampleRate() > 0.0 ? sample->getSampleRate() : 44100.0; }
        };

        // Slicing needs a sound with exactly one sample. The preset may hold several regions, but
        // just the first one serves as the template and is removed afterwards.
        bool findTemplate (const Preset& preset, Template& t)
        {
            if (preset.getSound().getNumSamples() != 1 || preset.getNumRegions() < 1)
                return false;

            t.region = preset.getRegion (0);
            t.sample = t.region->getSample();
            t.reversed = t.region->getParams().getParamValue<bool> (Region::reversePlayback);
            return t.sample != nullptr;
        }

        void setKey (TypedParamArray& params, int index, int key)
        {
            params.setParamValue<uchar> (index, (uchar) DSP::limitToMidiKey (key));
        }

        // Limiting happens before the cast, so a negative frame becomes 0 instead of wrapping to a
        // huge unsigned value. The length itself is allowed, because the last onset slice uses it
        // as its end.
        uint frameWithin (juce::int64 frame, const Template& t)
        {
            return (uint) juce::jlimit ((juce::int64) 0, t.length(), frame);
        }

        // Adds a region that plays on one key alone, with its root there too, so the slice sounds
        // at its original pitch.
        void addSlice (Preset& preset, const Template& t, int key, uint first, uint end)
        {
            auto slice = std::make_unique<Region>();
            slice->setSample (t.sample);
            auto& p = slice->getParams();

            for (auto index : { Region::rootKey, Region::keyLow, Region::keyHigh })
                setKey (p, index, key);

            p.setParamValue<uint> (Region::start, first);
            // The loop points follow the slice's bounds even though looping is turned off below,
            // so they never refer to audio outside the slice.
            p.setParamValue<uint> (Region::loopStart, first);
            p.setParamValue<uint> (Region::end, end);
            p.setParamValue<uint> (Region::loopEnd, end);

            slice->checkSampleBounds();
            p.setParamValue<int> (Region::loopMode, Region::None);
            slice->updateWaveformZoomInfo();
            p.setParamValue<float> (Region::attackTime_sec, 0.002f);
            p.setParamValue<float> (Region::releaseTime_sec, 0.125f);
            // The frames were counted in the template's playback direction, so the slice must keep
            // that direction or the same numbers would select different audio.
            p.setParamValue<bool> (Region::reversePlayback, t.reversed);

            preset.addRegion (std::move (slice));
        }

        // Runs after the slices are added. The template has to go, or it would sound together with
        // the slices on the keys it covers.
        bool finishSlicing (Preset& preset, Template& t)
        {
            preset.removeRegion (t.region.get());
            preset.getParams().setParamValue<bool> (Preset::batchEdit, false);
            t.region = nullptr;
            return true;
        }

        /** The regions whose root key is the given one. */
        template <typename Function>
        void forEachRegionOnRoot (const Preset& preset, int root, Function&& function)
        {
            for (auto* region : preset.getRegions())
                if (region->getParams().getParamValue<uchar> (Region::rootKey) == root)
                    function (region->getParams());
        }
    }

    bool KeyMapper::sliceSampleToOnsets (Preset& preset, OnsetDetector& detector)
    {
        Template t;

        if (! findTemplate (preset, t) || ! detector.detectOnsets (t.audio(), t.sampleRate()))
            return false;

        return sliceAtOnsets (preset, detector.onsets);
    }

    bool KeyMapper::sliceSampleToRegions (Preset& preset, NoteDetector& detector)
    {
        Template t;

        if (! findTemplate (preset, t) || ! detector.detectNotes (t.audio(), t.sampleRate()))
            return false;

        return sliceAtNotes (preset, detector.notes);
    }

    bool KeyMapper::sliceAtOnsets (Preset& preset, const std::vector<uint32_t>& onsets)
    {
        Template t;

        if (! findTemplate (preset, t))
            return false;

        // One key per slice from 55 up to 127; with more onsets than that, the slice on 127
        // keeps the rest of the sample rather than stacking slices on one key.
        const auto count = std::min (onsets.size(), (size_t) maxSequentialSlices);

        // Each slice ends where the next begins. Onsets 0, 1000 and 2500 in a sample of 4000
        // frames give key 55 frames 0 to 1000, key 56 frames 1000 to 2500 and key 57 frames 2500
        // to 4000. Audio before the first onset belongs to no slice.
        for (size_t i = 0; i < count; ++i)
        {
            const auto first = frameWithin (onsets[i], t);
            const auto end = i + 1 < count ? frameWithin (onsets[i + 1], t) : (uint) t.length();
            addSlice (preset, t, firstSliceKey + (int) i, first, end);
        }

        return finishSlicing (preset, t);
    }

    bool KeyMapper::sliceAtNotes (Preset& preset, const std::vector<NoteDetector::NoteInfo>& notes)
    {
        Template t;

        if (! findTemplate (preset, t))
            return false;

        const auto rate = t.sampleRate();

        // Ties round to even; times beyond the sample (or not numbers at all) stay inside it.
        auto toFrame = [&t, rate] (double seconds)
        {
            // At 44100 Hz, 0.5 seconds becomes frame 22050. The result is limited as a double
            // first, because converting a value outside the integer's range is undefined;
            // frameWithin then applies the sample's real length.
            const auto frame = std::nearbyint (seconds * rate);
            return std::isnan (frame) ? 0u : frameWithin ((juce::int64) juce::jlimit (-1.0, 1.0e15, frame), t);
        };

        // Slices sit on their detected pitch rather than on consecutive keys, so notes of equal
        // pitch share a key. Each has its own end, which leaves audio between notes out.
        for (const auto& note : notes)
            addSlice (preset, t, note.midiNote & 0xff, toFrame (note.startTime), toFrame (note.endTime));

        return finishSlicing (preset, t);
    }

    // Gives the keys between neighbouring roots to the nearer root and extends the outermost roots
    // to the ends of the keyboard. Root keys stay as they are; just keyLow and keyHigh change.
    void KeyMapper::fillInPlayableRangeKeyboardGaps (Preset& preset)
    {
        const auto& regions = preset.getRegions();

        if (regions.isEmpty())
            return;

        // The lower limit comes from the parameter's own range, so a request for key 0 lands on
        // the lowest value that keyLow accepts.
        auto setLow = [] (TypedParamArray& p, int key)
        {
            auto& param = p.getTypedParam<uchar> (Region::keyLow);
            param.setValue ((uchar) juce::jlimit ((int) param.getRange().getStart(), 127, key));
        };

        auto setHigh = [] (TypedParamArray& p, int key) { setKey (p, Region::keyHigh, key); };

        if (regions.size() == 1)
        {
            auto& p = regions.getFirst()->getParams();
            setLow (p, 0);
            setHigh (p, 127);
            return;
        }

        // Regions of one root key form a group and are always treated alike.
        std::vector<int> roots;

        for (auto* region : regions)
            roots.push_back (region->getParams().getParamValue<uchar> (Region::rootKey));

        // Sorting has to come first, since std::unique drops only adjacent duplicates and the loop
        // below relies on ascending neighbours.
        std::sort (roots.begin(), roots.end());
        roots.erase (std::unique (roots.begin(), roots.end()), roots.end());

        forEachRegionOnRoot (preset, roots.front(), [&] (TypedParamArray& p) { setLow (p, 0); });

        for (size_t i = 0; i + 1 < roots.size(); ++i)
        {
            const int lower = roots[i], upper = roots[i + 1];

            // Adjacent roots such as 60 and 61 have no key between them, so their facing bounds
            // are left as they were.
            if (upper - lower < 2)
                continue;

            // Roots 60 and 64 give a middle of 62: the lower group ends at 62 and the upper one
            // starts at 63. A key exactly halfway goes to the lower group.
            const int middle = lower + (upper - lower) / 2;
            forEachRegionOnRoot (preset, lower, [&] (TypedParamArray& p) { setHigh (p, middle); });
            forEachRegionOnRoot (preset, upper, [&] (TypedParamArray& p) { setLow (p, middle + 1); });
        }

        // When all regions share one root, the loop above does not run, and this step together
        // with the one for the lowest root spreads them over the whole keyboard.
        forEachRegionOnRoot (preset, roots.back(), [&] (TypedParamArray& p) { setHigh (p, 127); });
    }

    // One entry per region in the preset's order, so a root used by several regions appears
    // several times.
    juce::Array<int> KeyMapper::getRootNotesOfAllRegions (const Preset& preset)
    {
        juce::Array<int> roots;

        for (auto* region : preset.getRegions())
            roots.add (region->getParams().getParamValue<uchar> (Region::rootKey));

        return roots;
    }

    // Appends to the given array without clearing it. Keys are tested in ascending order, and the
    // search stops at the first region covering a key, so overlapping regions add it once per
    // call.
    void KeyMapper::findAndAddAllActiveNotes (const Preset& preset, juce::Array<int>& notes)
    {
        for (int key = 0; key < 128; ++key)
        {
            for (auto* region : preset.getRegions())
            {
                const auto& p = region->getParams();

                if (p.getParamValue<uchar> (Region::keyLow) <= key && key <= p.getParamValue<uchar> (Region::keyHigh))
                {
                    notes.add (key);
                    break;
                }
            }
        }
    }
}
