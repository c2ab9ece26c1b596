#pragma once

#include <juce_core/juce_core.h>

/**
    A file written beside its target under a hidden name of the one rule in KVWorkFileNames
    (".<name>_temp<hex><ext>"), then renamed over the target in one step, so that a reader, a
    walk or the library's re-check never meets half a file, nor a visible name that the save
    leaves behind. Every save into a person's or the library's folders that replaces a file
    whole goes through it.

    The work file is not made: the caller writes it (a stream, an audio writer). Whatever the
    caller leaves there is removed when the object goes, unless it was put in place.
*/
class KVWorkFile
{
public:
    /** A work file for the target, in the target's folder, under a name nothing holds yet. */
    explicit KVWorkFile (const juce::File& target);

    /** Removes the work file, unless it was put in place. */
    ~KVWorkFile();

    /** The hidden file to write. */
    const juce::File& getFile() const noexcept       { return file; }

    /** The file it becomes. */
    const juce::File& getTarget() const noexcept     { return target; }

    /** Renames the work file over the target in one step (a reader sees the old file or the
        new one, never none). False, with the target as it was, when there is no work file or
        the rename fails (the target is a folder, the file system refuses). */
    bool replaceTarget();

private:
    juce::File target, file;
    bool placed = false;

    JUCE_DECLARE_NON_COPYABLE (KVWorkFile)
};
