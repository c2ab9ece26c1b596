#pragma once

#include <juce_core/juce_core.h>

/**
    A plug-in backup's archive unpacked so that nothing is ever written outside its folder.

    The framework's own unpacking checks only an entry's parent folders for links: a link entry
    followed by a file of the same name writes that file wherever the link points, and the links
    themselves are installed. Here every folder is opened one component at a time without
    following a link, every file is created new (never over anything, never through a link) and
    filled with the bytes read from its entry. A plug-in bundle needs no link, so an archive
    holding a link entry of either kind (a symbolic link in the entry's Unix mode, a hard or
    symbolic link in its Unix extra field) or a device, pipe or socket is refused before anything
    is written.

    The failure's text says why in the user's words.
*/
namespace BundleArchive
{
    /** Unpacks the archive file into the open folder folderFd (which holds nothing yet). */
    juce::Result unpack (const juce::File& archive, int folderFd);

    /** Unpacks the archive file into the folder, which exists and holds nothing yet; the folder
        itself is not a link. */
    juce::Result unpack (const juce::File& archive, const juce::File& folder);
}
