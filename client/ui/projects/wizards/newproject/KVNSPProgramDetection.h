#pragma once

#include <juce_core/juce_core.h>

class DBWrapper;

/**
    Which music program's project a folder holds, as the new-project wizard recognises it.

    Every file and folder is an entry; its program is the one that claims "*" followed by its
    extension. An entry of a program other than the one that claims WAV files answers at
    once. The folder's own entries are looked at first, the whole tree only when they named
    no program and the last of them was not an audio entry; a folder of audio entries alone
    belongs to the WAV program when one of its files matches that program's patterns.
*/
namespace KVNSPProgramDetection
{
    /** The program's id, or 0 or less when none was recognised. The program found is marked
        used and chosen by hand in the database (when one is given). */
    int detect (const juce::File& folder, DBWrapper* database);
}
