#pragma once

#include <juce_core/juce_core.h>

/**
    Shows a library file in the desktop's file manager: the file manager's D-Bus interface
    (org.freedesktop.FileManager1.ShowItems) selects it in its folder; without one the folder
    that holds it is handed to the desktop opener (`xdg-open`, an argument list, no shell).
    Works on a thread of its own and returns at once.
*/
void kvRevealInFileManager (const juce::File& file);
