#pragma once

// Finds notes (start, end, MIDI pitch) in a file or buffer with aubio's note detector, so a
// sample can be sliced into regions on the detected pitches.

#include "plugin/virorov/analysis/ChildProcessUser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

class NoteDetector : public ChildProcessUser
{
public:
    struct NoteInfo
    {
        double startTime = 0.0;   // seconds
        double endTime = 0.0;     // seconds
        int midiNote = 0;
    };

    NoteDetector() = default;

    juce::String getProcessName() const override     { return "Note Detector"; }

    /** False when the file is missing or unreadable (notes then keep their contents). On
        success the last entry always runs from the last note's start to the end of the file
        (counted in whole hops); with no note found it spans the file with note 0. Times above
        50 ms are moved 50 ms earlier, to meet the attack rather than the detection. */
    bool detectNotes (const juce::File& file);

    /** The buffer goes through a temporary WAV file labelled sampleRate, so the times are
        seconds of the buffer when its real rate is given. */
    bool detectNotes (const juce::AudioBuffer<float>& buffer, double sampleRate = 44100.0);

    std::vector<NoteInfo> notes;
};
