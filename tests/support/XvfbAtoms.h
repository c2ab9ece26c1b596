#pragma once

// Bare Xvfb runs no window manager, so the X server lacks the window-manager atoms ("WM_STATE",
// "_NET_WM_WINDOW_TYPE", ...). The framework only looks those up, and a top-level window then
// trips an X error that ends the program. A window manager would create them; the test programs
// create them before any test runs, and note X errors the way the framework does for an
// application instead of ending the program. Tests also read the server's window stacking here.

#include <juce_core/juce_core.h>

#include <vector>

namespace kvtest
{
    /** The X client library, opened once (the framework loads it the same way, at run time). */
    inline juce::DynamicLibrary* x11Library()
    {
        static juce::DynamicLibrary x11;
        if (x11.getNativeHandle() == nullptr && ! x11.open ("libX11.so.6"))
            return nullptr;
        return &x11;
    }

    inline void createWindowManagerAtoms()
    {
        static void* keptOpen = nullptr;
        auto* lib = x11Library();

        if (keptOpen != nullptr || lib == nullptr)
            return;
        auto& x11 = *lib;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);

        auto open = (OpenDisplay) x11.getFunction ("XOpenDisplay");
        auto intern = (InternAtom) x11.getFunction ("XInternAtom");

        if (open == nullptr || intern == nullptr)
            return;

        // The connection stays open: Xvfb forgets its atoms when its last client leaves.
        if (auto* display = open (nullptr))
        {
            for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE",
                                      "WM_STATE", "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                      "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE",
                                      "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
                                      "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS" })
                intern (display, name, 0);
            keptOpen = display;
        }

        // A desktop application gets the framework's X error handler, which only notes an
        // error; a test program is no application, so Xlib's default one would end it on the
        // first error about a window another part of the test has just destroyed.
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        if (auto setHandler = (SetErrorHandler) x11.getFunction ("XSetErrorHandler"))
            setHandler ([] (void*, void*) { return 0; });
    }

    /** The top-level windows of the X server, from the bottom of the stack to its top. */
    inline std::vector<unsigned long> xStackingOrder()
    {
        auto* x11 = x11Library();
        if (x11 == nullptr)
            return {};

        using OpenDisplay = void* (*) (const char*);
        using CloseDisplay = int (*) (void*);
        using RootWindow = unsigned long (*) (void*);
        using QueryTree = int (*) (void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned int*);
        using Free = int (*) (void*);

        auto open = (OpenDisplay) x11->getFunction ("XOpenDisplay");
        auto close = (CloseDisplay) x11->getFunction ("XCloseDisplay");
        auto root = (RootWindow) x11->getFunction ("XDefaultRootWindow");
        auto query = (QueryTree) x11->getFunction ("XQueryTree");
        auto release = (Free) x11->getFunction ("XFree");
        if (open == nullptr || close == nullptr || root == nullptr || query == nullptr || release == nullptr)
            return {};

        std::vector<unsigned long> order;
        if (auto* display = open (nullptr))
        {
            unsigned long rootOut = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (query (display, root (display), &rootOut, &parent, &children, &count) != 0 && children != nullptr)
            {
                order.assign (children, children + count);
                release (children);
            }
            close (display);
        }
        return order;
    }
}
