#pragma once

// Starting the desktop client Korvanthell ZOR from the plug-in: the installed executable is
// started with an argument list, never through a shell. It is looked for at the configured
// place (the environment variable KORVANTHELL_ZOR, or what the program set), then under its
// installed names in the folders of $PATH; relative and empty $PATH entries (the host's working
// folder) are never searched, and nothing else is tried.

#include <juce_core/juce_core.h>

namespace DesktopClientLauncher
{
    /** The names the installed desktop client goes by in $PATH folders. */
    const juce::StringArray& installedNames();

    /** Sets the executable to start (an invalid file: back to the environment and $PATH). */
    void setConfiguredExecutable (const juce::File& executable);

    /** The executable that would be started, or an invalid file when there is none. */
    juce::File findExecutable();

    /** Starts the desktop client with the arguments (after the program name); false when it
        is not installed or could not be started. Returns at once: the program's reaper
        collects the process when it ends. */
    bool launch (const juce::StringArray& arguments);
}
