/*
 * Copies a time slice of MIDI events, rebasing their positions: with start 64, an event at 70
 * lands at 6.
 */
#include "plugin/dsp/MidiOperations.h"

namespace MidiOperations
{
    void copyMidiBuffer (const juce::MidiBuffer& source, juce::MidiBuffer& destination, int start, int length)
    {
        // Summed in 64 bits so a large start cannot overflow.
        const auto end = (juce::int64) start + length;

        for (auto it = source.findNextSamplePosition (start); it != source.cend(); ++it)
        {
            const auto metadata = *it;

            if ((juce::int64) metadata.samplePosition >= end)
                break;

            destination.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition - start);
        }
    }
}
