#pragma once

#include <juce_core/juce_core.h>

/**
    The hidden folders a pull gathers its files in before they go into place, and what a
    crash or a kill left of them.

    A pull's staging folder lies beside the folder it pulls into (".<name>.pulling-<id>"), or
    inside it (".korvanthell-pulling-<id>") where the folder is a mount point of its own; <id>
    is twelve lower-case hexadecimal digits. The process that made one holds a lock on it
    until the pull removes it, so one that nobody holds is left over from a pull that never
    ended: it holds partial downloads (beside the folder), or files the next backup would take
    for the person's own (inside it), and goes at the next pull of that folder and at the
    client's start. Only folders of exactly these names go, never through a link, and never
    one that a running pull holds.

    A staging folder may lie inside another tracked folder (a pull into a folder inside it):
    it is no part of that folder either. Whoever hashes, watches, pushes or searches a folder
    passes over what liesInStaging names.

    A pull into a folder that nothing tracks yet (a first pull) is found again only by its
    record in the local database, written before the folder is made and dropped when the pull
    removes it: the client's start removes what such a record names, once it has checked that
    the folder has the staging name of the recorded target and lies where the record says.
*/
class PullStaging
{
public:
    /** Makes, records and holds a staging folder for a pull into the target: beside it when
        the target's parent lies on the same file system and takes new folders, else inside
        it. Invalid when neither can be made. */
    static juce::File make (const juce::File& target);

    /** Removes a staging folder with whatever is in it, drops its record and lets go of it. */
    static void remove (const juce::File& staging);

    /** Removes the staging folders of pulls into the target that no pull holds any more;
        returns how many went. */
    static int removeLeftovers (const juce::File& target);

    /** Removes the staging folders that records of pulls name and that no pull holds any
        more, each only where it has the staging name of its recorded target and lies where
        its record says; returns how many went. A record that names no such folder is dropped
        without touching anything. */
    static int removeRecorded();

    /** Whether the name is that of a staging folder, beside a pulled folder or inside it. */
    static bool isStagingName (const juce::String& name);

    /** Whether the path is a staging folder or lies in one, looking at the path's own name and
        at each folder between it and the folder (the folder's own name does not count). */
    static bool liesInStaging (const juce::File& path, const juce::File& folder);
};
