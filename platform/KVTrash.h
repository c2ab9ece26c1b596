#pragma once

#include <juce_core/juce_core.h>

/**
    Moving a file or folder to the user's trash, the freedesktop way: into the trash folder of
    the user's data folder ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) with a
    ".trashinfo" record of where it was and when it went, so the desktop's file manager can
    put it back. The framework's own form on Linux needs an existing trash folder and writes no
    record.

    Deleting never removes a user's file outright: what cannot go to the trash stays where it is.
*/
namespace KVTrash
{
    /** The trash folder in use ("files" and "info" live inside it). */
    juce::File getTrashFolder();

    /** Moves the file or folder to the trash; true when it is there (or did not exist). */
    bool moveToTrash (const juce::File& file);
}
