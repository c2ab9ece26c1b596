#pragma once

#include <juce_core/juce_core.h>

namespace WEB
{
    /** Creates the missing folders above the file, outermost first. A plain file standing
        where one of those folders must go is deleted first. The file itself is not created. */
    void createMissingFolders (juce::File& file);
}
