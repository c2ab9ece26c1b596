#pragma once

// A system tray for tests under Xvfb: the test plays the tray by owning its selection (and a
// compositing manager the same way). The tray is one per X screen. test.sh gives each test
// program a display of its own for as long as it runs (TestDisplay.h); run without it, tests
// side by side share one display, and every
// test whose outcome depends on the tray holds TrayTestLock, so that no test sees another's
// tray. The lock belongs to the display: tests on displays of their own never wait for it.
// A tray a test starts goes before its lock does (declared after the lock, or in the test's
// body), and a tray program is ended and waited for by its process id (ProgramOfTheTest.h).
// Xlib is reached through its library, not its header, whose short macro names (KeyPress,
// None, Bool ...) would clash with the framework's names in the tests.

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace kvtest
{
    struct TrayTestLock
    {
        /** Waits for as long as another test on the display holds it (CTest's time limit ends
            a test that would wait for ever). */
        TrayTestLock() { held = lock.enter (-1); }
        ~TrayTestLock() { if (held) lock.exit(); }

        /** One lock per display: "kv-tray-test-display-_12" for ":12". */
        static juce::String nameForThisDisplay()
        {
            const char* display = std::getenv ("DISPLAY");
            juce::String name = "kv-tray-test-display-";
            for (auto c : juce::String (display != nullptr ? display : "none"))
                name << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("_"));
            return name;
        }

        juce::InterProcessLock lock { nameForThisDisplay() };
        bool held = false;
    };

    /** Owns the selection "<prefix><screen>" of the display's default screen for as long as it
        lives, as the program that serves it does; display is null without X. */
    struct ScreenSelectionOwner
    {
        using XID = unsigned long;

        explicit ScreenSelectionOwner (const char* prefix)
        {
            if (! x11.open ("libX11.so.6"))
                return;

            auto open = (void* (*) (const char*)) x11.getFunction ("XOpenDisplay");
            auto root = (XID (*) (void*)) x11.getFunction ("XDefaultRootWindow");
            auto screen = (int (*) (void*)) x11.getFunction ("XDefaultScreen");
            auto create = (XID (*) (void*, XID, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long))
                              x11.getFunction ("XCreateSimpleWindow");
            auto intern = (XID (*) (void*, const char*, int)) x11.getFunction ("XInternAtom");
            auto own = (int (*) (void*, XID, XID, unsigned long)) x11.getFunction ("XSetSelectionOwner");
            auto sync = (int (*) (void*, int)) x11.getFunction ("XSync");
            if (open == nullptr || root == nullptr || screen == nullptr || create == nullptr || intern == nullptr
                 || own == nullptr || sync == nullptr)
                return;

            display = open (nullptr);
            if (display == nullptr)
                return;

            window = create (display, root (display), 0, 0, 1, 1, 0, 0, 0);
            const auto name = prefix + std::to_string (screen (display));
            own (display, intern (display, name.c_str(), 0), window, 0 /* CurrentTime */);
            sync (display, 0);
        }

        ~ScreenSelectionOwner()
        {
            if (display == nullptr)
                return;
            if (auto destroy = (int (*) (void*, XID)) x11.getFunction ("XDestroyWindow"))
                destroy (display, window);
            if (auto close = (int (*) (void*)) x11.getFunction ("XCloseDisplay"))
                close (display);
        }

        juce::DynamicLibrary x11;
        void* display = nullptr;
        XID window = 0;
    };

    /** The system tray of the screen, as far as owning its selection goes. */
    struct FakeTray : public ScreenSelectionOwner
    {
        FakeTray() : ScreenSelectionOwner ("_NET_SYSTEM_TRAY_S") {}
    };

    /** A compositing manager of the screen, as far as owning its selection goes: programs take
        it that what lies beneath their windows shows through their transparent pixels (this
        one composites nothing). */
    struct FakeCompositingManager : public ScreenSelectionOwner
    {
        FakeCompositingManager() : ScreenSelectionOwner ("_NET_WM_CM_S") {}
    };
}
