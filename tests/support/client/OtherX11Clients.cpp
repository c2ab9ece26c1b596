/*
 * Acts on the X server as programs other than the one under test would: it makes pointer and key
 * input, reads windows and pixels back, and plays a panel, a system tray and a window manager. The
 * free functions open a connection of their own, do their work and close it, and report an
 * unreachable server through their return value. Input goes through FakeInput, which finds the
 * XTest calls at run time. The tray and the window manager instead keep one connection, served by
 * a thread that polls until a stop flag is set. Their destructors join that thread before closing
 * the connection it uses.
 */
#include "support/OtherX11Clients.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <string>
#include <chrono>
#include <thread>
#include <vector>

namespace kvtest
{
    //==============================================================================
    namespace
    {
        /** The test extension's calls, reached through its library, which a test program
            does not link, on a connection of their own. */
        struct FakeInput
        {
            using Motion = int (*) (Display*, int, int, int, unsigned long);
            using Button = int (*) (Display*, unsigned int, int, unsigned long);
            using Key = int (*) (Display*, unsigned int, int, unsigned long);

            // The connection is opened only when the library and all three calls were found, so
            // usable() answers for the library and the server at once.
            FakeInput()
            {
                // Loaded once per process and never unloaded, so the call addresses stay valid for
                // every later FakeInput.
                static void* const xtest = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
                if (xtest == nullptr)
                    return;
                motion = reinterpret_cast<Motion> (dlsym (xtest, "XTestFakeMotionEvent"));
                button = reinterpret_cast<Button> (dlsym (xtest, "XTestFakeButtonEvent"));
                key = reinterpret_cast<Key> (dlsym (xtest, "XTestFakeKeyEvent"));
                if (motion != nullptr && button != nullptr && key != nullptr)
                    display = XOpenDisplay (nullptr);
            }

            // Each object owns its connection, so it is used in place and not copied: a copy would
            // close the same connection again.
            ~FakeInput()
            {
                if (display != nullptr)
                    XCloseDisplay (display);
            }

            bool usable() const { return display != nullptr; }

            Display* display = nullptr;
            Motion motion = nullptr;
            Button button = nullptr;
            Key key = nullptr;
        };

        // How long clickAt and pressKeys keep a button or keys down between the press and the
        // release.
        constexpr auto handHold = std::chrono::milliseconds (100);
    }

    namespace
    {
        /** The pointer comes to rest at the point, then the first button goes down and/or up,
            each as the server's test extension (XTest) makes it, in one flush. */
        bool fakeButton (int x, int y, bool press, bool release)
        {
            const FakeInput input;
            if (! input.usable())
                return false;
            auto* display = input.display;

            // The pointer comes to rest there first, as a finger does before it taps.
            input.motion (display, -1, x, y, CurrentTime);
            // The server has handled the motion before any button event is sent, so the press
            // lands on the window under the new position.
            XSync (display, False);
            if (press)
                input.button (display, 1, True, CurrentTime);
            if (release)
                input.button (display, 1, False, CurrentTime);
            // On return the server has processed the events; the program that receives them may
            // still have to read them.
            XSync (display, False);
            return true;
        }
    }

    // Press and release go out with no time between them; clickAt is the variant that holds the
    // button for a while.
    bool tapAt (int x, int y)
    {
        return fakeButton (x, y, true, true);
    }

    // Leaves the button down after the connection has closed, so a releaseAt has to follow.
    bool pressAt (int x, int y)
    {
        return fakeButton (x, y, true, false);
    }

    bool releaseAt (int x, int y)
    {
        return fakeButton (x, y, false, true);
    }

    // With neither press nor release asked for, only the motion in fakeButton remains.
    bool movePointerTo (int x, int y)
    {
        return fakeButton (x, y, false, false);
    }


    // Press and release travel on two separate connections, 100 ms apart. The release moves the
    // pointer to the same point again, so anything that moved it during the hold doesn't shift
    // where the button comes up.
    bool clickAt (int x, int y)
    {
        if (! pressAt (x, y))
            return false;
        std::this_thread::sleep_for (handHold);
        return releaseAt (x, y);
    }

    // Holds all the keys together as a chord: they go down in the order given and come up in
    // reverse. For "Control_L", "q" that is Control_L down, q down, a 100 ms hold, q up, Control_L
    // up. An empty list sends no key and still returns true.
    bool pressKeys (const std::vector<std::string>& keyNames)
    {
        const FakeInput input;
        if (! input.usable())
            return false;
        auto* display = input.display;

        // Every name is turned into a key code before the first key goes down, so an unknown name
        // returns false without leaving earlier keys pressed.
        std::vector<unsigned int> codes;
        for (const auto& name : keyNames)
        {
            const auto symbol = XStringToKeysym (name.c_str());
            // A key code stands for a key, not a character: a symbol that needs Shift needs a
            // Shift key in the list too. Code 0 means no key on the current layout makes the
            // symbol.
            const auto code = symbol != NoSymbol ? XKeysymToKeycode (display, symbol) : 0;
            if (code == 0)
                return false;
            codes.push_back (code);
        }

        for (const auto code : codes)
            input.key (display, code, True, CurrentTime);
        XSync (display, False);
        std::this_thread::sleep_for (handHold);
        for (auto code = codes.rbegin(); code != codes.rend(); ++code)
            input.key (display, *code, False, CurrentTime);
        XSync (display, False);
        return true;
    }

    /** A window's attributes and where its top-left corner is on the screen; false when the
        server has no such window. */
    static bool whereIs (Display* display, Window window, XWindowAttributes& attributes, int& x, int& y)
    {
        Window child = 0;
        // The position in the attributes is relative to the parent, which may be a window
        // manager's frame, so the window's own corner 0,0 is translated to the root instead.
        return XGetWindowAttributes (display, window, &attributes) != 0
            && XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
    }

    // Taps the middle of the window: one of 24 by 24 at 100,50 is tapped at 112,62. The tap goes
    // to whatever is on top at that point, which need not be this window.
    bool tapOnWindow (unsigned long window)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        XWindowAttributes attributes {};
        int x = 0, y = 0;
        const bool found = whereIs (display, window, attributes, x, y);
        XCloseDisplay (display);
        return found && tapAt (x + attributes.width / 2, y + attributes.height / 2);
    }

    // Describes, for a failure message, which windows the pointer is over, from the outermost to
    // the innermost, and whether its events are being diverted. A result reads like "pointer at
    // 112,62: 0x1c00007 0x1c00009; no grab".
    std::string windowsUnderThePointer()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return "no display";

        std::ostringstream out;
        Window root = 0, child = 0, current = DefaultRootWindow (display);
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        out << std::hex;
        // Each round asks the current window which of its children holds the pointer and steps
        // into it; a child of 0 means the innermost was reached. The depth limit ends the walk
        // after 16 levels.
        for (int depth = 0; depth < 16 && current != 0; ++depth)
        {
            if (! XQueryPointer (display, current, &root, &child, &rootX, &rootY, &x, &y, &mask))
                break;
            // Coordinates are written in decimal and window ids in hexadecimal, hence the switch
            // back at the end of the line.
            if (depth == 0)
                out << std::dec << "pointer at " << rootX << "," << rootY << std::hex << ":";
            if (child == 0)
                break;
            out << " 0x" << child;
            current = child;
        }

        // A grab that another client holds makes the server hand the pointer's events to it.
        const auto grab = XGrabPointer (display, DefaultRootWindow (display), False, ButtonPressMask, GrabModeAsync,
                                        GrabModeAsync, None, None, CurrentTime);
        // The grab is only a probe. When it succeeds it is given up at once, or this connection
        // would itself keep the pointer's events from the other programs.
        if (grab == GrabSuccess)
            XUngrabPointer (display, CurrentTime);
        // Any other result, such as a root that is not viewable, also reads as "no grab".
        out << (grab == AlreadyGrabbed ? "; the pointer is grabbed by another client" : grab == GrabFrozen ? "; the pointer is frozen by a grab" : "; no grab");
        XCloseDisplay (display);
        return out.str();
    }

    // Gives "x y width height" in screen pixels, such as "100 50 24 24". The answer is "none"
    // without a display, and for a window that is unmapped or has an unmapped ancestor; a window
    // covered by others still has a place.
    std::string windowPlaceOnScreen (unsigned long window)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return "none";
        XWindowAttributes attributes {};
        int x = 0, y = 0;
        std::string place = "none";
        if (whereIs (display, window, attributes, x, y) && attributes.map_state == IsViewable)
            place = std::to_string (x) + " " + std::to_string (y) + " " + std::to_string (attributes.width) + " " + std::to_string (attributes.height);
        XCloseDisplay (display);
        return place;
    }

    // Sends the topmost visible top-level window at the point to the bottom of the stack. Returns
    // false when only the root is there. Under a window manager that frames windows, the one
    // lowered is the frame.
    bool lowerTheWindowAt (int x, int y)
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        Window rootOut = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        bool lowered = false;
        if (XQueryTree (display, DefaultRootWindow (display), &rootOut, &parent, &children, &count) != 0)
        {
            // XQueryTree lists children from bottom to top, so the search runs backwards.
            for (auto i = (int) count - 1; i >= 0 && ! lowered; --i)   // the topmost first
            {
                XWindowAttributes attributes {};
                // The children belong to the root, so their positions are already screen
                // positions. Right and bottom edges are exclusive: a window at x 10 with width 20
                // covers 10 to 29.
                if (XGetWindowAttributes (display, children[i], &attributes) == 0 || attributes.map_state != IsViewable
                     || x < attributes.x || y < attributes.y || x >= attributes.x + attributes.width || y >= attributes.y + attributes.height)
                    continue;
                XLowerWindow (display, children[i]);
                XSync (display, False);
                lowered = true;
            }
            if (children != nullptr)
                XFree (children);
        }
        XCloseDisplay (display);
        return lowered;
    }

    // The id stays valid after the connection closes, since the root belongs to the server; 0
    // means there was no display.
    unsigned long rootWindow()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return 0;
        const auto root = DefaultRootWindow (display);
        XCloseDisplay (display);
        return root;
    }

    // Reads the window's rectangle from the root rather than from the window, so the result is
    // what the screen shows there, including other windows lying over it. On failure the result is
    // returned as it was constructed.
    ShownPixels shownPixels (unsigned long window)
    {
        ShownPixels shown;
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return shown;

        XWindowAttributes attributes {};
        int x = 0, y = 0;
        const auto root = DefaultRootWindow (display);
        // The server refuses to read an area that reaches past the root, so the window must lie
        // wholly on the screen. With a 1920 pixel wide screen, a 24 pixel wide window passes at x
        // 1896 and is left unread at 1897.
        if (whereIs (display, window, attributes, x, y) && attributes.map_state == IsViewable
             && x >= 0 && y >= 0 && x + attributes.width <= DisplayWidth (display, DefaultScreen (display))
             && y + attributes.height <= DisplayHeight (display, DefaultScreen (display)))
        {
            if (auto* image = XGetImage (display, root, x, y, (unsigned int) attributes.width, (unsigned int) attributes.height,
                                         AllPlanes, ZPixmap))
            {
                auto* visual = DefaultVisual (display, DefaultScreen (display));
                // Takes one colour channel out of a pixel and scales it to 0 to 255. With mask
                // 0xff00, pixel 0x123456 gives 0x34. With the five-bit mask 0xf800 the shift is 11
                // and the top value 31, so 16 becomes 16 * 255 / 31 = 131. An empty mask gives 0,
                // which also avoids a division by zero.
                const auto part = [] (unsigned long pixel, unsigned long mask)
                {
                    int shift = 0;
                    while (mask != 0 && ((mask >> shift) & 1) == 0)
                        ++shift;
                    const auto top = mask >> shift;
                    return top == 0 ? 0u : (unsigned int) (((pixel & mask) >> shift) * 255 / top);
                };
                shown.width = attributes.width;
                shown.height = attributes.height;
                for (int row = 0; row < shown.height; ++row)
                    for (int column = 0; column < shown.width; ++column)
                    {
                        const auto pixel = XGetPixel (image, column, row);
                        // Pixels are stored row by row as 0xRRGGBB, so the one at column, row is
                        // at index row * width + column.
                        shown.rgb.push_back ((part (pixel, visual->red_mask) << 16) | (part (pixel, visual->green_mask) << 8)
                                             | part (pixel, visual->blue_mask));
                    }
                XDestroyImage (image);
            }
        }
        XCloseDisplay (display);
        return shown;
    }

    // Goes by the window that a manager names in a root property, and then checks that this window
    // still exists. TopLeftPlacingWindowManager sets no such property, so it is not reported here.
    bool aWindowManagerRuns()
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        Window named = 0;
        if (XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                &count, &remaining, &data) == Success && data != nullptr)
        {
            // Xlib hands out 32-bit property items as an array of long, even where a long has 64
            // bits, so the value is read through a long pointer.
            if (format == 32 && count == 1)
                named = (Window) reinterpret_cast<const long*> (data)[0];
            XFree (data);
        }

        // A window manager that ended leaves the property behind; its window went with it.
        bool runs = false;
        if (named != 0)
        {
            // Asking about a window that is gone raises an X error, and Xlib's default handler
            // ends the process on one. The handler is shared by the whole process, so the previous
            // one is put back straight after.
            const auto before = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
            XWindowAttributes attributes {};
            runs = XGetWindowAttributes (display, named, &attributes) != 0;
            // Makes any outstanding error arrive while the quiet handler is still in place.
            XSync (display, False);
            XSetErrorHandler (before);
        }
        XCloseDisplay (display);
        return runs;
    }

    //==============================================================================
    struct OtherProgramsWindow::Impl
    {
        // Stays open for the object's whole life, because the server destroys a client's windows
        // when its connection closes.
        Display* display = XOpenDisplay (nullptr);
        Window window = 0;
    };

    OtherProgramsWindow::OtherProgramsWindow (int x, int y, int width, int height, unsigned int colour) : impl (std::make_unique<Impl>())
    {
        auto* display = impl->display;
        if (display == nullptr)
            return;

        // The server paints the background colour by itself, so the window shows without any event
        // loop here.
        XSetWindowAttributes attributes {};
        attributes.background_pixel = colour;   // the screen's true-colour visual takes 0xRRGGBB
        attributes.override_redirect = True;   // a panel: no window manager frames it
        impl->window = XCreateWindow (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height, 0,
                                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
        XMapRaised (display, impl->window);
        // The window is mapped on the server by the time the constructor returns.
        XSync (display, False);
    }

    OtherProgramsWindow::~OtherProgramsWindow()
    {
        if (impl->display == nullptr)
            return;
        XDestroyWindow (impl->display, impl->window);
        XCloseDisplay (impl->display);
    }

    bool OtherProgramsWindow::isOpen() const  { return impl->display != nullptr && impl->window != 0; }

    void OtherProgramsWindow::lower()
    {
        if (! isOpen())
            return;
        XLowerWindow (impl->display, impl->window);
        XSync (impl->display, False);
    }

    // Window managers leave override-redirect windows alone, so the focus is set directly instead
    // of being requested from one.
    void OtherProgramsWindow::takeFocus()
    {
        if (! isOpen())
            return;
        XRaiseWindow (impl->display, impl->window);
        XSetInputFocus (impl->display, impl->window, RevertToParent, CurrentTime);
        XSync (impl->display, False);
    }

    // Asks the server afresh on each call. Only this exact window counts, so focus on the root or
    // on no window gives false.
    bool OtherProgramsWindow::hasFocus() const
    {
        if (! isOpen())
            return false;
        Window focused = 0;
        int revert = 0;
        XGetInputFocus (impl->display, &focused, &revert);
        return focused == impl->window;
    }

    //==============================================================================
    namespace
    {
        /** The process of the client that made the resource, through the server's X-Resource
            extension (libXRes, reached only where it is installed); 0 when it cannot tell. */
        long processOfClient (Display* display, XID resource)
        {
            // These two mirror the library's own structures, whose header is not included. It
            // reads and fills them by address, so the order and types of the fields must stay as
            // they are.
            struct ClientIdWanted { XID client; unsigned int mask; };
            struct ClientIdValue { ClientIdWanted wanted; long length; void* value; };
            constexpr unsigned int pidMask = 1u << 1;   // XRES_CLIENT_ID_PID_MASK

            // Loaded once and kept: the library leaves a hook in each connection it served,
            // which runs when the connection closes.
            static void* const library = ::dlopen ("libXRes.so.1", RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr)
                return 0;
            using Query = Status (*) (Display*, long, ClientIdWanted*, long*, ClientIdValue**);
            using PidOf = pid_t (*) (ClientIdValue*);
            using Free = void (*) (long, ClientIdValue*);
            auto query = reinterpret_cast<Query> (::dlsym (library, "XResQueryClientIds"));
            auto pidOf = reinterpret_cast<PidOf> (::dlsym (library, "XResGetClientPid"));
            auto release = reinterpret_cast<Free> (::dlsym (library, "XResClientIdsDestroy"));
            int eventBase = 0, errorBase = 0;
            long pid = 0;
            auto hasExtension = reinterpret_cast<Bool (*) (Display*, int*, int*)> (::dlsym (library, "XResQueryExtension"));
            // The library being installed is not enough: the server has to offer the extension as
            // well.
            if (query != nullptr && pidOf != nullptr && release != nullptr && hasExtension != nullptr
                && hasExtension (display, &eventBase, &errorBase))
            {
                ClientIdWanted wanted { resource, pidMask };
                long count = 0;
                ClientIdValue* ids = nullptr;
                if (query (display, 1, &wanted, &count, &ids) == Success)
                {
                    // The library gives -1 for an entry that holds no process id, so the search
                    // goes on until a positive one turns up.
                    for (long i = 0; i < count && pid <= 0; ++i)
                        pid = pidOf (&ids[i]);
                    release (count, ids);
                }
            }
            return pid > 0 ? pid : 0;
        }
    }

    // Names the tray that holds the default screen's tray selection, for a message such as ":5:
    // _NET_SYSTEM_TRAY_S0 is owned by window 0x200003 of process 812 (panel)". Empty when there is
    // no display or no owner; the process part is left out when it cannot be told.
    std::string systemTrayOwner()
    {
        Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return {};

        const auto name = "_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (display));
        const auto owner = XGetSelectionOwner (display, XInternAtom (display, name.c_str(), False));
        std::ostringstream told;
        if (owner != 0)
        {
            told << DisplayString (display) << ": " << name << " is owned by window 0x" << std::hex << owner << std::dec;
            if (const auto pid = processOfClient (display, owner))
            {
                std::string command;
                // Reads the first word of the process's short name; when the file cannot be read
                // the name stays empty and "gone" is written.
                std::ifstream (("/proc/" + std::to_string (pid) + "/comm").c_str()) >> command;
                told << " of process " << pid << " (" << (command.empty() ? "gone" : command) << ")";
            }
        }
        XCloseDisplay (display);
        return told.str();
    }

    //==============================================================================
    struct EmbeddingTray::Impl
    {
        Impl (int w, int h, int delay) : socketWidth (w), socketHeight (h), embedDelayMs (delay) {}

        // The worker must have ended before the connection closes, since run() uses it until it
        // sees the stop flag.
        ~Impl()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
            if (display != nullptr)
                XCloseDisplay (display);   // its windows go; the icons go back to the root (save set)
        }

        // Sets everything up on the caller's thread and starts the worker last; from then on only
        // the worker uses the connection. A false return leaves no thread, just a connection for
        // the destructor to close.
        bool start()
        {
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return false;

            const auto root = DefaultRootWindow (display);
            const auto screen = DefaultScreen (display);
            const auto width = DisplayWidth (display, screen);

            XSetWindowAttributes attributes {};
            attributes.background_pixel = 0x303030;
            attributes.override_redirect = True;
            // A strip of 200 by 28 in the top right corner: on a 1920 pixel wide screen it starts
            // at x 1720.
            panel = XCreateWindow (display, root, width - 200, 0, 200, 28, 0, CopyFromParent, InputOutput, CopyFromParent,
                                   CWBackPixel | CWOverrideRedirect, &attributes);
            XMapRaised (display, panel);

            // This window is never mapped. It exists to own the selection and to receive the dock
            // requests that programs send to the owner.
            manager = XCreateSimpleWindow (display, root, 0, 0, 1, 1, 0, 0, 0);
            XSelectInput (display, manager, StructureNotifyMask);
            const auto selectionName = "_NET_SYSTEM_TRAY_S" + std::to_string (screen);
            const auto selection = XInternAtom (display, selectionName.c_str(), False);
            opcode = XInternAtom (display, "_NET_SYSTEM_TRAY_OPCODE", False);
            xembed = XInternAtom (display, "_XEMBED", False);
            // Takes the selection from any tray that held it. Ownership is read back because the
            // call itself reports nothing.
            XSetSelectionOwner (display, selection, manager, CurrentTime);
            if (XGetSelectionOwner (display, selection) != manager)
                return false;

            // Trays tell those who wait for one that it is here.
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = root;
            event.xclient.message_type = XInternAtom (display, "MANAGER", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = CurrentTime;
            event.xclient.data.l[1] = (long) selection;
            event.xclient.data.l[2] = (long) manager;
            XSendEvent (display, root, False, StructureNotifyMask, &event);
            XSync (display, False);

            thread = std::thread ([this] { run(); });
            return true;
        }

        // Each round applies a wanted resize, reads all queued events, embeds the icons that are
        // due and then waits. The queue is emptied first because poll sees only the socket, not
        // events Xlib has already read from it.
        void run()
        {
            while (! stop)
            {
                applySize();
                while (XPending (display) > 0)
                {
                    XEvent event {};
                    XNextEvent (display, &event);
                    if (event.type == ClientMessage && event.xclient.message_type == opcode && event.xclient.data.l[1] == 0 /* REQUEST_DOCK */)
                        asked.push_back ({ (Window) event.xclient.data.l[2], std::chrono::steady_clock::now() + std::chrono::milliseconds (embedDelayMs) });
                }
                // Every request waits the same embedDelayMs, so the list is in order of due time
                // and checking its front is enough.
                while (! asked.empty() && asked.front().second <= std::chrono::steady_clock::now())
                {
                    embed (asked.front().first);
                    asked.erase (asked.begin());
                }
                // The 20 ms limit bounds how late a stop, a resize or a due icon is noticed when
                // no event arrives.
                pollfd descriptor { ConnectionNumber (display), POLLIN, 0 };
                ::poll (&descriptor, 1, 20);
            }
        }

        void embed (Window icon)
        {
            std::lock_guard<std::mutex> guard (lock);
            // Sockets stand 26 pixels apart whatever their width: at x 2, 28, 54 and so on. None
            // is ever removed from the list, so the place of an icon that has gone is not used
            // again.
            const int x = 2 + (int) sockets.size() * 26;
            {
                // Counts icons whose program had already mapped them itself, before the tray took
                // them in.
                XWindowAttributes attributes {};
                if (XGetWindowAttributes (display, icon, &attributes) != 0 && attributes.map_state != IsUnmapped)
                    ++mappedBeforeEmbedding;
            }
            // Counted before the icon is mapped in its socket: a test that reads the count and
            // then the icon's place never finds it shown by the tray yet uncounted.
            ++embedded;
            const auto socket = XCreateSimpleWindow (display, panel, x, 3, (unsigned) socketWidth, (unsigned) socketHeight, 0, 0, 0xffffff);
            XMapWindow (display, socket);
            // With the icon in the save set, the server moves it back to the root when the tray's
            // connection closes, instead of destroying it along with the socket.
            XAddToSaveSet (display, icon);
            XReparentWindow (display, icon, socket, 0, 0);
            XMapWindow (display, icon);

            XEvent notify {};
            notify.xclient.type = ClientMessage;
            notify.xclient.window = icon;
            notify.xclient.message_type = xembed;
            notify.xclient.format = 32;
            notify.xclient.data.l[0] = CurrentTime;
            // Tells the icon's program that it is now embedded; item 3 names the socket as its
            // embedder and item 4 is the protocol version.
            notify.xclient.data.l[1] = 0;   // XEMBED_EMBEDDED_NOTIFY
            notify.xclient.data.l[3] = (long) socket;
            notify.xclient.data.l[4] = 0;
            XSendEvent (display, icon, False, NoEventMask, &notify);
            XSync (display, False);
            sockets.push_back (socket);
        }

        // Runs on the worker, so that resizeSockets makes no X call from the test's thread. Only
        // the sockets change size; fitting the icon to its socket is left to the icon's program.
        void applySize()
        {
            std::lock_guard<std::mutex> guard (lock);
            if (! resizeWanted)
                return;
            resizeWanted = false;
            for (const auto socket : sockets)
                XResizeWindow (display, socket, (unsigned) socketWidth, (unsigned) socketHeight);
            XSync (display, False);
        }

        Display* display = nullptr;
        Window panel = 0, manager = 0;
        Atom opcode = 0, xembed = 0;
        // Guards the socket size, resizeWanted and the socket list, which the test's thread and
        // the worker would otherwise touch at once. The counters are atomic, so they are read
        // without it.
        std::mutex lock;
        int socketWidth, socketHeight;
        const int embedDelayMs;
        std::vector<std::pair<Window, std::chrono::steady_clock::time_point>> asked;   // to embed, and when
        std::atomic<int> mappedBeforeEmbedding { 0 };
        bool resizeWanted = false;
        std::vector<Window> sockets;
        std::atomic<int> embedded { 0 };
        std::atomic<bool> stop { false };
        bool running = false;
        std::thread thread;
    };

    EmbeddingTray::EmbeddingTray (int socketWidth, int socketHeight, int embedDelayMs)
        : impl (std::make_unique<Impl> (socketWidth, socketHeight, embedDelayMs))
    {
        impl->running = impl->start();
    }

    // Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
    EmbeddingTray::~EmbeddingTray() = default;

    bool EmbeddingTray::isRunning() const     { return impl->running; }
    int EmbeddingTray::iconsEmbedded() const  { return impl->embedded.load(); }
    int EmbeddingTray::iconsMappedBeforeTheyWereEmbedded() const  { return impl->mappedBeforeEmbedding.load(); }

    // Only records the size. The worker applies it to existing sockets on its next round, and
    // icons embedded later get it from the start.
    void EmbeddingTray::resizeSockets (int width, int height)
    {
        std::lock_guard<std::mutex> guard (impl->lock);
        impl->socketWidth = width;
        impl->socketHeight = height;
        impl->resizeWanted = true;
    }
    //==============================================================================
    struct TopLeftPlacingWindowManager::Impl
    {
        ~Impl()
        {
            stop = true;
            if (thread.joinable())
                thread.join();
            if (display != nullptr)
                XCloseDisplay (display);   // the screen is free for the next manager
        }

        bool start()
        {
            display = XOpenDisplay (nullptr);
            if (display == nullptr)
                return false;

            // Only one client may redirect the root's children: a manager already running
            // refuses it.
            static std::atomic<bool> refused { false };
            // The error handler is a plain function pointer and can't reach the object, so the
            // flag is static and has to be cleared before each attempt.
            refused = false;
            const auto before = XSetErrorHandler ([] (Display*, XErrorEvent*) { refused = true; return 0; });
            XSelectInput (display, DefaultRootWindow (display), SubstructureRedirectMask | SubstructureNotifyMask);
            // XSelectInput returns before the server has judged it. The sync brings a refusal in
            // while the handler above is still installed.
            XSync (display, False);
            XSetErrorHandler (before);
            if (refused)
                return false;

            thread = std::thread ([this] { run(); });
            return true;
        }

        void run()
        {
            while (! stop)
            {
                while (XPending (display) > 0)
                {
                    XEvent event {};
                    XNextEvent (display, &event);
                    if (event.type == MapRequest)
                    {
                        // The server holds back the program's own map request and passes it here.
                        // Moving before mapping means the window first appears at 0,0 and is not
                        // seen elsewhere before.
                        XMoveWindow (display, event.xmaprequest.window, 0, 0);
                        XMapWindow (display, event.xmaprequest.window);
                        // Counts map requests, so a window that is withdrawn and shown again
                        // counts twice.
                        ++placed;
                    }
                    else if (event.type == ConfigureRequest)
                    {
                        // Size, position and stacking requests are passed on as asked, so a
                        // program can still move its window after it was placed. The value mask
                        // says which fields were asked for; the others are ignored.
                        const auto& asked = event.xconfigurerequest;
                        XWindowChanges changes {};
                        changes.x = asked.x;
                        changes.y = asked.y;
                        changes.width = asked.width;
                        changes.height = asked.height;
                        changes.border_width = asked.border_width;
                        changes.sibling = asked.above;
                        changes.stack_mode = asked.detail;
                        XConfigureWindow (display, asked.window, (unsigned int) asked.value_mask, &changes);
                    }
                }
                // Sends the moves and maps out before the wait. Events that it reads in are
                // handled on the next round, at most about 20 ms later.
                XSync (display, False);
                pollfd descriptor { ConnectionNumber (display), POLLIN, 0 };
                ::poll (&descriptor, 1, 20);
            }
        }

        Display* display = nullptr;
        std::atomic<int> placed { 0 };
        std::atomic<bool> stop { false };
        bool running = false;
        std::thread thread;
    };

    TopLeftPlacingWindowManager::TopLeftPlacingWindowManager() : impl (std::make_unique<Impl>())
    {
        // A refusal, as when another manager already runs, doesn't throw: it shows as isRunning()
        // being false, and windowsPlaced() then stays at 0.
        impl->running = impl->start();
    }

    TopLeftPlacingWindowManager::~TopLeftPlacingWindowManager() = default;

    bool TopLeftPlacingWindowManager::isRunning() const   { return impl->running; }
    int TopLeftPlacingWindowManager::windowsPlaced() const { return impl->placed.load(); }
}
