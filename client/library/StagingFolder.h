#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    A private folder in the temporary folder ("korvanthell-restore-" and a unique ending,
    readable by this user only, so nobody can swap what is written there before it is used).
    It is removed with everything in it when its owner lets it go, whatever it holds (see
    FolderRemoval): whoever holds the work that reads or writes it holds the folder, and the
    folder lives exactly as long as that work.
*/
class StagingFolder
{
public:
    /** A new empty folder, or null when none could be made. */
    static std::unique_ptr<StagingFolder> create();

    ~StagingFolder();

    const juce::File& getFolder() const   { return folder; }

private:
    explicit StagingFolder (const juce::File& made) : folder (made) {}

    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (StagingFolder)
};
