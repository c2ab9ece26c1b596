#pragma once

/**
    Whether the X11 desktop has a system tray: a window owning the selection
    "_NET_SYSTEM_TRAY_S<screen>" of the default screen. Without one, a tray icon would become a
    stray top-level window, so the status item is not shown at all.
*/
namespace KVSystemTray
{
    bool isAvailable();
}
