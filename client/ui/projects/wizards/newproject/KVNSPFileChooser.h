#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The file chooser of the new-project wizard's frames: the client's chooser (KVFileChooser:
    zenity or kdialog when present, else the framework's own dialog), run modally and starting
    in the home folder. Tests answer in its place. Folders are chosen through the project views'
    folder chooser (KVProjectViewHooks::chooseFolder).
*/
namespace KVNSPFileChooser
{
    /** Asks for one existing file matching the wildcard list ("*.wav;*.aiff"); an invalid
        file when cancelled. */
    using Chooser = std::function<juce::File (const juce::String& title, const juce::String& wildcards)>;

    /** Replaces the system's chooser; an empty function puts it back. */
    void setChooser (Chooser chooser);

    juce::File chooseFile (const juce::String& title, const juce::String& wildcards);
}
