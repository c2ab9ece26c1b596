#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/**
    Scans one plug-in format's files in a set of folders, one file per call, into a known-plug-in
    list. While a plug-in loads, its path stands in the crash list (the dead man's pedal): when
    the process dies meanwhile, the path stays there, and the next scan puts it last in its queue
    and on the list's blacklist, so one bad plug-in cannot stop every scan. Names on the plug-in
    manager's skip list (the program's own builds) are never loaded.

    The crash list is UTF-16 text with a byte-order mark, one path or identifier per line. An
    empty crash-list path switches the pedal off; an unreadable file counts as empty.
*/
class NewPluginDirectoryScanner
{
public:
    /** Finds the plug-in files in the folders (a VST3 bundle is found by the folder walker,
        which never follows a link and bounds its depth; the format is then asked about each
        bundle alone). May run on any thread; the search ends early, with what it found so far,
        once `stop` (when given) is set. */
    NewPluginDirectoryScanner (juce::KnownPluginList& list, juce::AudioPluginFormat& format,
                               juce::FileSearchPath folders, bool recursive, const juce::File& deadMansPedalFile,
                               const std::atomic<bool>* stop = nullptr);

    /** Tells the list that the scan has finished. */
    ~NewPluginDirectoryScanner();

    /** Handles the next file; true while files remain after it. */
    bool scanNextFile (bool dontRescanIfAlreadyInList, juce::String& nameOfPluginBeingScanned);

    /** 0 to 1. */
    float getProgress() const noexcept                              { return progress; }

    /** Files that looked like plug-ins but gave none and were not blacklisted. */
    const juce::StringArray& getFailedFiles() const noexcept        { return failedFiles; }

    /** The queue, scanned from its last entry to its first. */
    const juce::StringArray& getFilesToScan() const noexcept        { return filesOrIdentifiersToScan; }

    /** Puts every entry of the crash list on the list's blacklist. */
    static void applyBlacklistingsFromDeadMansPedal (juce::KnownPluginList& list, const juce::File& deadMansPedalFile);

    /** The crash list's entries (blank lines left out). */
    static juce::StringArray readDeadMansPedalFile (const juce::File& file);

    /** Rewrites the crash list (nothing when the pedal is off). */
    void setDeadMansPedalFile (const juce::StringArray& entries);

private:
    juce::KnownPluginList& list;
    juce::AudioPluginFormat& format;
    juce::StringArray filesOrIdentifiersToScan;
    juce::File deadMansPedalFile;
    juce::StringArray failedFiles;
    std::atomic<int> nextIndex { 0 };
    float progress = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewPluginDirectoryScanner)
};
