#include "client/library/StagingFolder.h"

#include "client/library/FolderRemoval.h"

#include <stdlib.h>

std::unique_ptr<StagingFolder> StagingFolder::create()
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("korvanthell-restore-XXXXXX").getFullPathName().toStdString();
    const char* made = mkdtemp (pattern.data());
    if (made == nullptr)
        return nullptr;

    return std::unique_ptr<StagingFolder> (new StagingFolder (juce::File (juce::String (made))));
}

StagingFolder::~StagingFolder()
{
    // By descriptors: what was unpacked here may be named by a path longer than PATH_MAX.
    FolderRemoval::removeFolder (folder);
}
