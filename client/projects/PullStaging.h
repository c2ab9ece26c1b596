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
*/
class PullStaging
{
public:
    /** Makes and holds a staging folder for a pull into the target: beside it when the
        target's parent lies on the same file system and takes new folders, else inside it.
        Invalid when neither can be made. */
    static juce::File make (const juce::File& target);

    /** Removes a staging folder with whatever is in it and lets go of it. */
    static void remove (const juce::File& staging);

    /** Removes the staging folders of pulls into the target that no pull holds any more;
        returns how many went. */
    static int removeLeftovers (const juce::File& target);

    /** Whether the name is that of a staging folder inside a pulled folder. */
    static bool isInnerName (const juce::String& name);
};
