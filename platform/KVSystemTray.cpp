#include "platform/KVSystemTray.h"

#include <X11/Xlib.h>

#include <string>

namespace
{
    /** A connection of its own for each question: they are asked rarely and must not disturb
        the framework's connection or its lock. */
    struct Connection
    {
        Connection() : display (XOpenDisplay (nullptr)) {}
        ~Connection() { if (display != nullptr) XCloseDisplay (display); }
        Display* const display;
    };

    /** A window manager frames top-level windows too, so a parent other than the root proves
        nothing by itself: the frame's client carries WM_STATE (normal or iconic) while it is
        managed, and an embedded icon does not (or has it withdrawn). */
    bool managedByTheWindowManager (Display* display, Window window)
    {
        const Atom wmState = XInternAtom (display, "WM_STATE", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &remaining, &data) != Success)
            return false;

        const bool managed = data != nullptr && format == 32 && count >= 1
                          && reinterpret_cast<const long*> (data)[0] != 0 /* WithdrawnState */;
        if (data != nullptr)
            XFree (data);
        return managed;
    }
}

unsigned long KVSystemTray::managerWindow()
{
    Connection x;
    if (x.display == nullptr)
        return 0;

    const auto name = "_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (x.display));
    const Atom selection = XInternAtom (x.display, name.c_str(), False);
    return XGetSelectionOwner (x.display, selection);
}

bool KVSystemTray::isAvailable()
{
    return managerWindow() != 0;
}

void KVSystemTray::prepareIconWindow (unsigned long iconWindow)
{
    Connection x;
    if (x.display == nullptr || iconWindow == 0)
        return;

    XSetWindowAttributes attributes {};
    attributes.override_redirect = True;
    XChangeWindowAttributes (x.display, iconWindow, CWOverrideRedirect, &attributes);

    const Atom info = XInternAtom (x.display, "_XEMBED_INFO", False);
    const long versionAndFlags[] = { 0, 1 /* XEMBED_MAPPED */ };
    XChangeProperty (x.display, iconWindow, info, info, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (versionAndFlags), 2);
    XSync (x.display, False);
}

bool KVSystemTray::isDocked (unsigned long iconWindow)
{
    Connection x;
    if (x.display == nullptr || iconWindow == 0)
        return false;

    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (x.display, iconWindow, &root, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        XFree (children);

    XWindowAttributes attributes {};
    if (XGetWindowAttributes (x.display, iconWindow, &attributes) == 0)
        return false;

    return parent != root && parent != 0
        && ! managedByTheWindowManager (x.display, iconWindow)
        && attributes.map_state == IsViewable
        && attributes.width > 1 && attributes.height > 1;
}
