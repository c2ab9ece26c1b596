#pragma once

#include "plugin/virorov/analysis/NoteDetector.h"
#include "plugin/virorov/analysis/OnsetDetector.h"
#include "plugin/virorov/model/Preset.h"

#include <cstdint>
#include <vector>

namespace KVVirorov
{
    /**
        Slicing and key mapping of a preset.

        An instrument made of one long recording (a drum loop, a phrase, a run of single notes)
        is cut into regions automatically: sliceSampleToOnsets cuts at detected onsets and lays
        the slices on consecutive keys from 55 upwards ("Sequential Mapping"),
        sliceSampleToRegions cuts at detected notes and puts each slice on the key of its pitch
        ("Harmonic Mapping"). fillInPlayableRangeKeyboardGaps then widens the key ranges so that
        the whole keyboard plays. The slicers replace the preset's first region (the template)
        by the slices, or change nothing at all.

        Everything here changes the region list: call it on the message thread with processing
        suspended.
    */
    class KeyMapper
    {
    public:
        /** The key of the first sequential slice. */
        static constexpr int firstSliceKey = 55;
        /** Slices on keys 55..127: a slice per key, the last running to the sample's end. */
        static constexpr int maxSequentialSlices = 128 - firstSliceKey;

        /** Runs the onset detector on the template's audio (at the sample's own rate) and
            slices at the onsets; false, with the preset unchanged, when the sound has not
            exactly one sample, the preset has no region or the detector fails. */
        static bool sliceSampleToOnsets (Preset& preset, OnsetDetector& detector);

        /** Runs the note detector on the template's audio (at the sample's own rate) and
            slices at the notes; false as above. */
        static bool sliceSampleToRegions (Preset& preset, NoteDetector& detector);

        /** The slicing after detection: one slice per onset (frames of the template's audio),
            on keys from 55. More onsets than keys up to 127: the slice on key 127 runs to the
            end of the sample. */
        static bool sliceAtOnsets (Preset& preset, const std::vector<uint32_t>& onsets);

        /** The slicing after detection: one slice per note on the key of its pitch, the times
            being seconds of the template's sample. */
        static bool sliceAtNotes (Preset& preset, const std::vector<NoteDetector::NoteInfo>& notes);

        /** Widens the key ranges between neighbouring root keys so that every key plays: the
            lowest regions reach down to 0, the highest up to 127, neighbours meet halfway. */
        static void fillInPlayableRangeKeyboardGaps (Preset& preset);

        /** Every region's "rootKey", in region order, repeats included. */
        static juce::Array<int> getRootNotesOfAllRegions (const Preset& preset);

        /** Appends, in ascending order, every key 0..127 that some region's key range holds. */
        static void findAndAddAllActiveNotes (const Preset& preset, juce::Array<int>& notes);
    };
}
