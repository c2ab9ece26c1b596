#pragma once

#include <juce_core/juce_core.h>

/**
    The user's folders as the desktop names them (the XDG user folders): the entries of
    $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/user-dirs.dirs without the variable), read the
    way xdg-user-dir reads them, so a desktop in another language or a moved Music folder is
    found where the file manager shows it.
*/
class KVUserFolders
{
public:
    /** The folder of a kind ("MUSIC", "DOCUMENTS", "DESKTOP", ...). Without an entry, or with
        one that names the home folder itself (the desktop's way of switching a kind off), the
        usual English folder under the home folder: ~/Music, ~/Documents, ~/Desktop. */
    static juce::File get (const juce::String& kind);

    /** The entry of a kind in a user-dirs.dirs text: "$HOME/..." under home, or an absolute
        path; an invalid File when the text has none of these for the kind. */
    static juce::File entryIn (const juce::String& text, const juce::String& kind, const juce::File& home);

    /** The user-dirs.dirs file in use now. */
    static juce::File settingsFile();
};
