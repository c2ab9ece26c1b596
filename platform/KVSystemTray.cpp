#include "platform/KVSystemTray.h"

#include <X11/Xlib.h>

#include <string>

bool KVSystemTray::isAvailable()
{
    // A connection of its own: the question is asked rarely and must not disturb the
    // framework's connection or its lock.
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto name = "_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (display));
    const Atom selection = XInternAtom (display, name.c_str(), False);
    const bool owned = XGetSelectionOwner (display, selection) != None;
    XCloseDisplay (display);
    return owned;
}
