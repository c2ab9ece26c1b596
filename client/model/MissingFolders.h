#pragma once

#include <juce_core/juce_core.h>

namespace WEB
{
    /** Creates the missing folders above the file, outermost first; the file itself is not
        created. Nothing is ever removed: when a file (or anything else that is no folder)
        stands where one of those folders must go, no folder is created and the answer is
        false. True when the file's parent folder exists afterwards. */
    bool createMissingFolders (const juce::File& file);

    /** The same, for a file that must lie inside root (see isInside): a file outside it, or
        root itself, gets no folders and the answer false. */
    bool createMissingFolders (const juce::File& file, const juce::File& root);
}
