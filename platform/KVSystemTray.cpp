#include "platform/KVSystemTray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace
{
    std::atomic<int> opened { 0 };

    /** Errors of the requests made while it lives are counted, not fatal: a tray's windows may
        go at any moment, between the question that named them and the next. Xlib's handler is
        one for the process; the requests are made, and their errors read, on one thread. */
    struct ErrorTrap
    {
        explicit ErrorTrap (Display* d) : display (d) { previous = XSetErrorHandler (&ErrorTrap::count); }
        ~ErrorTrap()
        {
            XSync (display, False);
            XSetErrorHandler (previous);
        }

        static int count (Display*, XErrorEvent*) { ++errors; return 0; }

        Display* const display;
        XErrorHandler previous = nullptr;
        static inline int errors = 0;
    };

    /** A window manager frames top-level windows too, so a parent other than the root proves
        nothing by itself: the frame's client carries WM_STATE (normal or iconic) while it is
        managed, and an embedded icon does not (or has it withdrawn). */
    bool managedByTheWindowManager (Display* display, Window window, Atom wmState)
    {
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

    void writeSizeHints (Display* display, Window window, int side)
    {
        XSizeHints hints {};
        hints.flags = PMinSize | PBaseSize;
        hints.min_width = hints.base_width = side;
        hints.min_height = hints.base_height = side;
        XSetWMNormalHints (display, window, &hints);
    }

    struct Area
    {
        long x = 0, y = 0, width = 0, height = 0;

        Area clippedBy (const Area& other) const
        {
            const auto left = std::max (x, other.x), top = std::max (y, other.y);
            const auto right = std::min (x + width, other.x + other.width);
            const auto bottom = std::min (y + height, other.y + other.height);
            return { left, top, std::max (0L, right - left), std::max (0L, bottom - top) };
        }
    };
}

struct KVSystemTray::Impl
{
    Impl() : display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        ++opened;
        root = DefaultRootWindow (display);
        const auto name = "_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (display));
        selection = XInternAtom (display, name.c_str(), False);
        managerMessage = XInternAtom (display, "MANAGER", False);
        xembedInfo = XInternAtom (display, "_XEMBED_INFO", False);
        trayOpcode = XInternAtom (display, "_NET_SYSTEM_TRAY_OPCODE", False);
        wmState = XInternAtom (display, "WM_STATE", False);

        // A tray that starts tells the root window's listeners (MANAGER); the screen's size
        // bounds what can be seen of an icon.
        XSelectInput (display, root, StructureNotifyMask);
        XFlush (display);
    }

    ~Impl()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** Follows the manager and the icon's line of windows (besides the root), and no other:
        the line changes when the icon is reparented, and the manager when a tray takes over. */
    void followIconAndManager()
    {
        std::vector<Window> wanted (iconLine.begin(), iconLine.end());
        if (manager != 0)
            wanted.push_back (manager);

        ErrorTrap trap (display);   // a window of the old line may be gone already
        for (const auto window : followed)
            if (std::find (wanted.begin(), wanted.end(), window) == wanted.end())
                XSelectInput (display, window, NoEventMask);
        for (const auto window : wanted)
            if (std::find (followed.begin(), followed.end(), window) == followed.end())
                XSelectInput (display, window, StructureNotifyMask);
        followed = wanted;
    }

    /** How much of the window shows (its area cut by every window it sits in and by the
        screen), and its line: the window, then the windows it sits in, up to the root's child. */
    Extent measure (unsigned long window, std::vector<unsigned long>& line)
    {
        line.clear();
        if (display == nullptr || window == 0)
            return {};

        ErrorTrap trap (display);
        const auto errorsBefore = ErrorTrap::errors;

        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
            return {};

        int x = 0, y = 0;
        Window child = 0;
        if (! XTranslateCoordinates (display, window, root, 0, 0, &x, &y, &child))
            return {};
        Area visible { x, y, attributes.width, attributes.height };

        line.push_back (window);
        for (Window current = window; current != root;)
        {
            Window rootOfIt = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display, current, &rootOfIt, &parent, &children, &count) == 0 || parent == 0)
                return {};
            if (children != nullptr)
                XFree (children);

            XWindowAttributes outer {};
            int px = 0, py = 0;
            if (XGetWindowAttributes (display, parent, &outer) == 0
                 || (parent != root && ! XTranslateCoordinates (display, parent, root, 0, 0, &px, &py, &child)))
                return {};

            visible = visible.clippedBy ({ px, py, outer.width, outer.height });
            if (parent != root)
                line.push_back (parent);
            current = parent;
        }

        if (ErrorTrap::errors != errorsBefore)
            return {};
        return { (int) visible.width, (int) visible.height };
    }

    Display* const display;
    Window root = 0;
    Atom selection = 0, managerMessage = 0, xembedInfo = 0, trayOpcode = 0, wmState = 0;
    Window manager = 0;
    std::vector<unsigned long> iconLine;   // the icon window and the windows it sits in
    std::vector<Window> followed;
};

KVSystemTray::KVSystemTray() : impl (std::make_unique<Impl>()) {}

KVSystemTray::~KVSystemTray() = default;

int KVSystemTray::connectionsOpened()  { return opened.load(); }

bool KVSystemTray::isConnected() const
{
    return impl->display != nullptr;
}

unsigned long KVSystemTray::requestsSent() const
{
    return impl->display != nullptr ? XNextRequest (impl->display) - 1 : 0;
}

int KVSystemTray::fileDescriptor() const
{
    return impl->display != nullptr ? ConnectionNumber (impl->display) : -1;
}

unsigned long KVSystemTray::managerWindow()
{
    auto* display = impl->display;
    if (display == nullptr)
        return 0;

    // A manager followed only after it went would never tell of its going: asked again until
    // the owner followed is the owner.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto owner = XGetSelectionOwner (display, impl->selection);
        if (owner == impl->manager)
            break;
        impl->manager = owner;
        impl->followIconAndManager();
    }
    return impl->manager;
}

void KVSystemTray::askToDock (unsigned long iconWindow, int side)
{
    auto* display = impl->display;
    if (display == nullptr || iconWindow == 0 || impl->manager == 0)
        return;

    {
        ErrorTrap trap (display);   // ends with a round trip: all of it is in place before the request
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        XChangeWindowAttributes (display, iconWindow, CWOverrideRedirect, &attributes);

        const long versionAndFlags[] = { 0, 1 /* XEMBED_MAPPED */ };
        XChangeProperty (display, iconWindow, impl->xembedInfo, impl->xembedInfo, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (versionAndFlags), 2);

        writeSizeHints (display, iconWindow, side);
    }

    {
        ErrorTrap trap (display);   // the manager may have gone meanwhile
        XEvent request {};
        request.xclient.type = ClientMessage;
        request.xclient.window = impl->manager;
        request.xclient.message_type = impl->trayOpcode;
        request.xclient.format = 32;
        request.xclient.data.l[0] = CurrentTime;
        request.xclient.data.l[1] = 0;   // SYSTEM_TRAY_REQUEST_DOCK
        request.xclient.data.l[2] = (long) iconWindow;
        XSendEvent (display, impl->manager, False, NoEventMask, &request);
    }

    impl->iconLine = { iconWindow };
    impl->followIconAndManager();
}

bool KVSystemTray::keepSizeHints (unsigned long iconWindow, int side)
{
    auto* display = impl->display;
    if (display == nullptr || iconWindow == 0)
        return false;

    ErrorTrap trap (display);
    XSizeHints hints {};
    long supplied = 0;
    const bool ours = XGetWMNormalHints (display, iconWindow, &hints, &supplied) != 0
                   && (hints.flags & (PMinSize | PBaseSize)) == (PMinSize | PBaseSize)
                   && hints.min_width == side && hints.min_height == side;
    if (! ours)
        writeSizeHints (display, iconWindow, side);
    return ! ours;
}

KVSystemTray::Extent KVSystemTray::visibleExtent (unsigned long window)
{
    std::vector<unsigned long> line;
    return impl->measure (window, line);
}

bool KVSystemTray::isEmbedded (unsigned long iconWindow)
{
    auto* display = impl->display;
    if (display == nullptr || iconWindow == 0)
        return false;

    ErrorTrap trap (display);   // the window may be gone
    Window rootOfIt = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, iconWindow, &rootOfIt, &parent, &children, &count) == 0)
        return false;
    if (children != nullptr)
        XFree (children);
    return parent != 0 && parent != impl->root && ! managedByTheWindowManager (display, iconWindow, impl->wmState);
}

bool KVSystemTray::isDocked (unsigned long iconWindow)
{
    auto* display = impl->display;
    if (display == nullptr || iconWindow == 0)
        return false;

    // Any window of its line changing may change what shows of the icon: the line is followed,
    // and measured again once followed, as a change before that would tell nothing.
    std::vector<unsigned long> line;
    auto extent = impl->measure (iconWindow, line);
    for (int attempt = 0; attempt < 3 && ! line.empty() && line != impl->iconLine; ++attempt)
    {
        impl->iconLine = line;
        impl->followIconAndManager();
        extent = impl->measure (iconWindow, line);
    }

    // Its parent is the tray's socket: not the root (never docked, or handed back by a tray
    // that went), nor a frame of the window manager's.
    bool embedded = line.size() > 1;
    if (embedded)
    {
        ErrorTrap trap (display);
        embedded = ! managedByTheWindowManager (display, iconWindow, impl->wmState);
    }

    return embedded && extent.width >= minimumVisibleSide && extent.height >= minimumVisibleSide;
}

bool KVSystemTray::takeNews()
{
    auto* display = impl->display;
    if (display == nullptr)
        return false;

    bool news = false;
    while (XPending (display) > 0)
    {
        XEvent event {};
        XNextEvent (display, &event);

        if (event.type == ClientMessage)
            news = news || event.xclient.message_type == impl->managerMessage;
        else
            news = true;   // the root, the manager or the icon's line changed: only those are followed
    }
    return news;
}
