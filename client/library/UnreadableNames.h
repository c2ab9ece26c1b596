#pragma once

#include "platform/KVFolderWalk.h"

#include <juce_core/juce_core.h>

#include <mutex>

/**
    The files and folders an add or a re-check of a person's folder passed over because their
    names are not UTF-8 (the rule is in KVUtf8), gathered while the folders are walked and told
    to the person once, in one notice, when the walk is done. Nothing of theirs is renamed or
    removed: they are only told why those files are not in the library.
*/
class UnreadableNames
{
public:
    /** The notice's title. */
    static const juce::String title;
    /** How many names one notice lists; the rest are counted. */
    static constexpr int mostListed = 10;

    /** Makes the walk's options tell this collection of each name passed over. */
    void listenTo (KVFolderWalk::Options& options);

    /** Adds the sentence for the raw name in the folder. */
    void add (const juce::String& folder, const std::string& rawName);

    juce::StringArray sentences() const;

    /** Shows the notice when any name was passed over. */
    void tell() const;

private:
    mutable std::mutex lock;
    juce::StringArray found;
};
