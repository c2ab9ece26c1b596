#pragma once

#include <string>

/** Hands a file, folder or address to the desktop's opener (`xdg-open`), started with an
    argument list, never through a shell; the program's reaper collects the child when it ends.
    False when the opener could not be started. */
bool kvOpenWithDesktop (const std::string& target);
