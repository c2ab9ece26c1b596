#pragma once

/**
    The X11 system tray (XEmbed): the window owning the selection "_NET_SYSTEM_TRAY_S<screen>"
    of the default screen is the tray's manager, which embeds icon windows that ask to dock.
    A tray may own the selection and still never embed an icon, or embed it at 1 x 1 where
    nobody sees it: an icon counts as shown only once it has really docked.
*/
namespace KVSystemTray
{
    /** The tray manager's window, or 0 where the desktop has no tray. */
    unsigned long managerWindow();

    bool isAvailable();

    /** Readies a window, not yet shown, to be taken in by a tray: the window manager is to
        leave it alone (it would frame it as a window of its own, and the tray would lose it),
        and the tray is told that the icon wants to be shown once embedded (_XEMBED_INFO). */
    void prepareIconWindow (unsigned long iconWindow);

    /** Whether the icon window is docked: embedded in another window (its parent is not the
        root window), mapped and viewable, and larger than 1 x 1. */
    bool isDocked (unsigned long iconWindow);
}
