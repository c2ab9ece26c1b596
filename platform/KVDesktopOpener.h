#pragma once

#include <string>

/** Hands a file, folder or address to the desktop's opener (`xdg-open`), started with an
    argument list, never through a shell, and left running: it is not the program's child, and
    the system's reaper collects it when it ends.
    False when the opener could not be started. */
bool kvOpenWithDesktop (const std::string& target);
