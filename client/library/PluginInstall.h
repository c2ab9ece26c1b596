#pragma once

#include "platform/KVRenameNoReplace.h"

#include <juce_core/juce_core.h>

/**
    Putting a restored plug-in into its plug-in folder.

    The plug-in is built in a hidden folder beside its place (".Echo.vst3.restoring-" and a
    unique ending, in the same folder and so on the same file system) and then renamed into
    place in one step: a host scanning the folder sees either no plug-in or the whole one, and
    the temporary folder the download came into may lie on any other file system. The hidden
    folder is locked while its restore runs; one that a crash or kill left behind is removed by
    the next restore of that plug-in.
*/
namespace PluginInstall
{
    /** Unpacks every entry of the archive file into the folder, which exists and is empty:
        nothing outside it, nothing through a link, no link at all, every file checked whole
        against its entry's size (see BundleArchive). */
    juce::Result unpack (const juce::File& archive, const juce::File& folder);

    /** Whether a plug-in can go to target: its name is one plain name inside its folder and
        nothing is there yet. The failure's text says why in the user's words. */
    juce::Result checkPlace (const juce::File& target);

    /** Installs the plug-in at target: the bundle archive unpacked (packed) or the file itself
        copied. Never over anything at target: a plug-in of that name installed meanwhile stays
        as it is and the install fails. The hidden folder is gone afterwards whatever happens.
        The failure's text says why in the user's words. */
    juce::Result install (const juce::File& source, bool packed, const juce::File& target);

    /** The rename that moves a finished plug-in into place, in renameat2's form with the flag
        RENAME_NOREPLACE or none (0 or -1 and errno). */
    using Rename = KVRenameNoReplace::Rename;

    /** Sets the rename used from now on (a test's, which fails as some file systems do);
        nullptr puts the system's back. */
    void setRename (Rename rename);
}
