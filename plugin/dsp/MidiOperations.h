#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace MidiOperations
{
    /** Adds every event of source that lies in [start, start + length) to destination, moved
        back by start. Events are ordered by position, so the copy stops at the first event past
        the range. The destination is not cleared first: chunked processing appends to it. */
    void copyMidiBuffer (const juce::MidiBuffer& source, juce::MidiBuffer& destination, int start, int length);
}
