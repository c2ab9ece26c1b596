#include "platform/KVSystemTray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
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

    /** What the icon's window hears: its own changes (as every window of the icon's line),
        when it must be drawn, and the person's presses and releases on it. */
    constexpr long iconEvents = StructureNotifyMask | ExposureMask | ButtonPressMask | ButtonReleaseMask;

    /** A colour component (0-255) as the visual's mask for it wants it. */
    unsigned long component (int value, unsigned long mask)
    {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const auto top = mask >> shift;
        return (((unsigned long) value * top + 127) / 255) << shift;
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
        {
            destroyIcon();
            XCloseDisplay (display);
        }
    }

    /** Follows the manager and the icon's line of windows (besides the root), and no other:
        the line changes when the icon is reparented, and the manager when a tray takes over.
        The icon's own window is heard for as long as it lives. */
    void followIconAndManager()
    {
        std::vector<Window> wanted (iconLine.begin(), iconLine.end());
        if (icon != 0 && std::find (wanted.begin(), wanted.end(), icon) == wanted.end())
            wanted.push_back (icon);
        if (manager != 0)
            wanted.push_back (manager);

        ErrorTrap trap (display);   // a window of the old line may be gone already
        for (const auto window : followed)
            if (std::find (wanted.begin(), wanted.end(), window) == wanted.end())
                XSelectInput (display, window, NoEventMask);
        for (const auto window : wanted)
            if (std::find (followed.begin(), followed.end(), window) == followed.end())
                XSelectInput (display, window, window == icon ? iconEvents : StructureNotifyMask);
        followed = wanted;
    }

    void destroyIcon()
    {
        if (icon == 0)
            return;

        ErrorTrap trap (display);
        if (gc != nullptr)
            XFreeGC (display, gc);
        XDestroyWindow (display, icon);
        followed.erase (std::remove (followed.begin(), followed.end(), icon), followed.end());
        iconLine.clear();
        gc = nullptr;
        icon = 0;
        painter = nullptr;
        inputHandler = nullptr;
    }

    /** Draws the painter's picture into the icon's window, pixel by pixel in the visual's
        own colour layout (a tray icon is a few hundred pixels). */
    void paintIcon()
    {
        if (icon == 0 || gc == nullptr || painter == nullptr || iconWidth <= 0 || iconHeight <= 0)
            return;

        juce::Image picture (juce::Image::ARGB, iconWidth, iconHeight, true, juce::SoftwareImageType());
        {
            juce::Graphics g (picture);
            painter (g, picture.getBounds());
        }

        const int screen = DefaultScreen (display);
        auto* visual = DefaultVisual (display, screen);
        auto* image = XCreateImage (display, visual, (unsigned int) DefaultDepth (display, screen), ZPixmap, 0, nullptr,
                                    (unsigned int) iconWidth, (unsigned int) iconHeight, 32, 0);
        if (image == nullptr)
            return;
        image->data = static_cast<char*> (std::calloc ((size_t) image->bytes_per_line, (size_t) iconHeight));
        if (image->data == nullptr)
        {
            XDestroyImage (image);
            return;
        }

        for (int y = 0; y < iconHeight; ++y)
            for (int x = 0; x < iconWidth; ++x)
            {
                const auto colour = picture.getPixelAt (x, y);
                XPutPixel (image, x, y, component (colour.getRed(), visual->red_mask)
                                         | component (colour.getGreen(), visual->green_mask)
                                         | component (colour.getBlue(), visual->blue_mask));
            }

        ErrorTrap trap (display);   // the window may be going
        XPutImage (display, icon, gc, image, 0, 0, 0, 0, (unsigned int) iconWidth, (unsigned int) iconHeight);
        XDestroyImage (image);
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
    Window icon = 0;
    GC gc = nullptr;
    int iconWidth = 0, iconHeight = 0;
    std::function<void (juce::Graphics&, juce::Rectangle<int>)> painter;
    std::function<void (bool pressed)> inputHandler;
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

unsigned long KVSystemTray::makeIconWindow (int side,
                                           std::function<void (juce::Graphics&, juce::Rectangle<int>)> painter,
                                           std::function<void (bool pressed)> inputHandler)
{
    auto* display = impl->display;
    if (display == nullptr || side <= 0)
        return 0;

    impl->destroyIcon();

    ErrorTrap trap (display);
    const auto errorsBefore = ErrorTrap::errors;
    // No background of its own: the server fills nothing between a change and the painter.
    XSetWindowAttributes attributes {};
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    const auto window = XCreateWindow (display, impl->root, 0, 0, (unsigned int) side, (unsigned int) side, 0,
                                       CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWBorderPixel, &attributes);
    if (window == 0)
        return 0;

    impl->icon = window;
    impl->iconWidth = impl->iconHeight = side;
    impl->gc = XCreateGC (display, window, 0, nullptr);
    impl->painter = std::move (painter);
    impl->inputHandler = std::move (inputHandler);
    impl->followIconAndManager();
    XSync (display, False);

    if (ErrorTrap::errors != errorsBefore)
    {
        impl->destroyIcon();
        return 0;
    }
    return window;
}

void KVSystemTray::destroyIconWindow()
{
    if (impl->display == nullptr)
        return;
    impl->destroyIcon();
    XFlush (impl->display);
}

unsigned long KVSystemTray::iconWindow() const
{
    return impl->icon;
}

void KVSystemTray::mapIconWindow()
{
    if (impl->display == nullptr || impl->icon == 0)
        return;
    ErrorTrap trap (impl->display);
    XMapWindow (impl->display, impl->icon);
}

juce::Rectangle<int> KVSystemTray::iconPlaceOnScreen()
{
    auto* display = impl->display;
    if (display == nullptr || impl->icon == 0)
        return {};

    ErrorTrap trap (display);
    XWindowAttributes attributes {};
    int x = 0, y = 0;
    Window child = 0;
    if (XGetWindowAttributes (display, impl->icon, &attributes) == 0 || attributes.map_state != IsViewable
         || ! XTranslateCoordinates (display, impl->icon, impl->root, 0, 0, &x, &y, &child))
        return {};
    return { x, y, attributes.width, attributes.height };
}

bool KVSystemTray::hasWaitingEvents() const
{
    return impl->display != nullptr && XEventsQueued (impl->display, QueuedAlready) > 0;
}

bool KVSystemTray::takeNews()
{
    auto* display = impl->display;
    if (display == nullptr)
        return false;

    bool news = false, exposed = false;
    std::vector<bool> inputs;   // true for a press
    while (XPending (display) > 0)
    {
        XEvent event {};
        XNextEvent (display, &event);
        const bool onTheIcon = impl->icon != 0 && event.xany.window == impl->icon;

        if (event.type == ClientMessage)
        {
            news = news || event.xclient.message_type == impl->managerMessage;
        }
        else if (event.type == Expose)
        {
            exposed = exposed || onTheIcon;
        }
        else if (event.type == ButtonPress || event.type == ButtonRelease)
        {
            // The wheel's buttons (4 and above) turn; they do not click.
            if (onTheIcon && event.xbutton.button >= Button1 && event.xbutton.button <= Button3)
                inputs.push_back (event.type == ButtonPress);
        }
        else
        {
            // The root, the manager or the icon's line changed: only those are followed.
            if (event.type == ConfigureNotify && onTheIcon)
            {
                exposed = exposed || event.xconfigure.width != impl->iconWidth || event.xconfigure.height != impl->iconHeight;
                impl->iconWidth = event.xconfigure.width;
                impl->iconHeight = event.xconfigure.height;
            }
            news = true;
        }
    }

    if (exposed)
    {
        impl->paintIcon();
        XFlush (display);
    }

    // Handed on once the queue is read: a handler may ask the connection questions.
    const auto handler = impl->inputHandler;
    for (const bool pressed : inputs)
        if (handler != nullptr)
            handler (pressed);
    return news;
}
