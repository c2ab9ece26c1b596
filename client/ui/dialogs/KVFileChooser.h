#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The one way the client asks the person for a file or a folder: the desktop's chooser program
    (zenity, or kdialog in a KDE session or where zenity is missing) when one is installed, else
    the framework's own chooser window. Both are run modally on the message thread.

    The chooser program is looked for in the folders of $PATH by reading them, and started
    through the program's child reaper with an argument list: the framework's native chooser
    forks the program itself (and `which` first, to find it) and runs code that allocates in the
    forked copy of a program with threads, which can hang there; it also moves the whole
    program's working folder to the start folder.
*/
namespace KVFileChooser
{
    /** One existing file, the chooser starting in the folder; wildcards such as
        "*.wav;*.aiff" (empty: any file). An invalid file when cancelled. */
    juce::File chooseFile (const juce::String& title, const juce::File& startFolder, const juce::String& wildcards);

    /** One existing folder, the chooser starting in startFolder. An invalid file when
        cancelled. */
    juce::File chooseFolder (const juce::String& title, const juce::File& startFolder);

    /** The desktop's chooser program found in $PATH, or an invalid file when there is none;
        nothing is started to find it. */
    juce::File desktopChooserProgram();

    /** The arguments the desktop chooser program is started with (the program first). */
    juce::StringArray argumentsFor (const juce::File& program, const juce::String& title, const juce::File& startFolder,
                                    const juce::String& wildcards, bool folder);
}
