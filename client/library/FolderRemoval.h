#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/**
    Removing folders that hold what came from outside, from folder descriptor to folder
    descriptor: a path of any length is removed (the path-based removal fails past PATH_MAX),
    links are removed as links and never followed, and a folder replaced by a link meanwhile is
    not entered.
*/
namespace FolderRemoval
{
    /** The names in the open folder at, "." and ".." left out; empty when it cannot be read. */
    std::vector<std::string> namesIn (int at);

    /** Removes name in the open folder at with everything it holds; true when it is gone. */
    bool removeTree (int at, const char* name);

    /** Removes the folder with everything it holds; true when it is gone (or was not there). */
    bool removeFolder (const juce::File& folder);
}
