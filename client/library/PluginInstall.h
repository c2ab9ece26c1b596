#pragma once

#include <juce_core/juce_core.h>

/**
    Putting a restored plug-in into its plug-in folder.

    The plug-in is built in a hidden folder beside its place (".Echo.vst3.restoring-" and a
    unique ending, in the same folder and so on the same file system) and then renamed into
    place in one step: a host scanning the folder sees either no plug-in or the whole one, and
    the temporary folder the download came into may lie on any other file system.
*/
namespace PluginInstall
{
    /** Unpacks every entry of the archive into the folder, which exists: nothing outside it,
        through no link, every file checked whole against its entry's size. */
    juce::Result unpack (juce::ZipFile& zip, const juce::File& folder);

    /** Whether a plug-in can go to target: its name is one plain name inside its folder and
        nothing is there yet. The failure's text says why in the user's words. */
    juce::Result checkPlace (const juce::File& target);

    /** Installs the plug-in at target: the bundle archive unpacked (packed) or the file itself
        copied. Never over anything at target: a plug-in of that name installed meanwhile stays
        as it is and the install fails. The hidden folder is gone afterwards whatever happens.
        The failure's text says why in the user's words. */
    juce::Result install (const juce::File& source, bool packed, const juce::File& target);
}
