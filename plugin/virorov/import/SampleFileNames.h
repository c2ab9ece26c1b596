#pragma once

#include <juce_core/juce_core.h>

namespace KVVirorov
{
    /*
        What the audio import reads from the names of sample files: a note name with its octave
        ("Piano C3", "Flute F#2", "Bass Eb1") and a velocity index at the end ("Piano C3-2",
        "Piano C3 V2", "Piano C3V2", "Piano C3 (2)").
    */

    /** True when the name ends in a velocity index: digits after "-", "v" or "V", or digits in
        brackets ("(2)"). "Piano 12" carries none. */
    bool fileNameContainsVelocityPattern (const juce::String& name);

    /** The velocity index at the end of the name ("Pad-12" gives 12, "Pad (3)" gives 3). */
    int extractVelocityIndexFromFileName (const juce::String& name);

    /** The name without its velocity index and the one marker character before it
        ("Piano C3-V2" gives "Piano C3-", "Piano C3 (2)" gives "Piano C3 "); the name itself
        when it carries no index. */
    juce::String removeVelocityIndexFromFileName (const juce::String& name);

    /** The pitch class (0 for C .. 11 for B) of an upper-case note name: "C", "C#" .. "B" and
        the flats "DB", "EB", "GB", "AB", "BB"; -1 for anything else. */
    int getMIDINoteNumber (const juce::String& noteName);

    /** The MIDI note a base name (the file name without extension and velocity index) ends
        with: the part after its last space, read as a note name and an octave, 12 x (octave + 1)
        + pitch class, so "Piano C3" gives 48 and "Flute Bb2" 46; a name without an octave is in
        octave 4 ("Pad C" gives 60). False when that part names no note ("Bb2 Flute", "Pad 12").
        The note is not limited to 0..127. */
    bool getNoteFromBaseName (const juce::String& baseName, int& note);
}
