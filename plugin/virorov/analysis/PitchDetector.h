#pragma once

// Finds the root note of a monophonic sample: from the file's metadata, or by tracking its
// pitch with aubio and taking the most frequent whole MIDI note.

#include "plugin/virorov/analysis/ChildProcessUser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class PitchDetector : public ChildProcessUser
{
public:
    PitchDetector() = default;

    juce::String getProcessName() const override     { return "Pitch Detector"; }

    /** A MIDI note 0..127, or -1 when the file is missing, unreadable or yields no frame. */
    int detectMidiPitchOfMonophonicSample (const juce::File& file);

    /** The same for audio already in memory (the sample an import has just read), so its
        file is not decoded a second time; -1 for a rate of 0 or less or no channels. */
    int detectMidiPitchOfMonophonicSample (const juce::AudioBuffer<float>& buffer, double sampleRate);

    /** The "apple root note" (AIFF) or else "acid root note" (WAV) of the file, 0..127, or -1. */
    int attemptToReadRootNoteFromMetadata (const juce::File& file);

    /** The note chosen from per-frame notes: the last of one or two, else the value of the
        longest run after sorting (the smallest among equally long runs), clamped to 0..127;
        -1 for none. */
    static int mostFrequentNote (std::vector<int> frameNotes);

    /** The root note stored in a reader's metadata, as attemptToReadRootNoteFromMetadata reads it. */
    static int rootNoteFromMetadata (const juce::StringPairArray& metadata);
};
