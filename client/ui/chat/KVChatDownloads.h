#pragma once

#include <juce_core/juce_core.h>

class KVAttachment;

/**
    Where chat attachments are saved: the user's Downloads folder as the desktop names it
    (XDG_DOWNLOAD_DIR of the user-dirs file, else "Downloads" in the home folder), created
    when missing. An attachment's name comes from the server, so it is reduced to one legal
    file name inside that folder, and an existing file is never overwritten: the next free
    name "song(2).wav", "song(3).wav" ... is taken instead.
*/
namespace KVChatDownloads
{
    juce::File downloadsFolder();

    /** A single legal file name made from a server's name: its last path component with
        control characters removed; "attachment" when nothing usable is left. */
    juce::String legalName (const juce::String& serverName);

    /** The first name of name, name(2), name(3)... (before the extension) that no file in the
        folder has; always a child of the folder. */
    juce::File freeTarget (const juce::File& folder, const juce::String& name);

    /** The free target of an attachment in the Downloads folder (the folder is created). */
    juce::File targetFor (const KVAttachment& attachment);
}
