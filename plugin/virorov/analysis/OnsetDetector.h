#pragma once

// Finds the sample positions of onsets in a file or buffer (aubio's onset detector), so a
// sample can be sliced into consecutive key regions.

#include "plugin/virorov/analysis/ChildProcessUser.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

class OnsetDetector : public ChildProcessUser
{
public:
    OnsetDetector() = default;

    juce::String getProcessName() const override     { return "Onset Detector"; }

    /** False when the file is missing or unreadable (onsets then keep their contents); true
        after a whole pass, with onsets holding the positions in frames of the file. Onsets
        closer than 400 ms to the previous one are not reported. */
    bool detectOnsets (const juce::File& file);

    /** The buffer goes through a temporary WAV file labelled sampleRate; the positions count
        the buffer's frames whatever its rate. */
    bool detectOnsets (const juce::AudioBuffer<float>& buffer, double sampleRate = 44100.0);

    juce::String onsetMethod { "default" };
    std::vector<uint32_t> onsets;
};
