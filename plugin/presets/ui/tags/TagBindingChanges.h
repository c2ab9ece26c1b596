#pragma once

// What saving a file's tags sends to the desktop client: an unbind for each tag the file
// carries that the view offered and the user left unselected, then a bind for each selected
// tag the file does not carry. Tags the view did not offer are left alone, so a save with
// nothing changed sends nothing.

#include "plugin/presets/KVMediaLibFile.h"

namespace TagBindingChanges
{
    struct Change
    {
        KVMediaLibTag* tag;
        bool bind;
    };

    /** The changes, unbinds first, compared by tag identity. */
    juce::Array<Change> compute (const juce::Array<KVMediaLibTag*>& current,
                                 const juce::Array<KVMediaLibTag*>& selected,
                                 const juce::Array<KVMediaLibTag*>& offered);

    /** Sends each change through the link client (which keeps it offline when it can);
        returns how many were sent. */
    int send (KVMediaLibFile& file, const juce::Array<KVMediaLibTag*>& selected,
              const juce::Array<KVMediaLibTag*>& offered);
}
