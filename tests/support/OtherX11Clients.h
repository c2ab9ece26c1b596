#pragma once

// Other programs on the test's display, each on a connection of its own, so that the program
// under test meets them as the X server shows other processes: a window that takes the
// keyboard focus (a desktop panel a person clicks), and an XEmbed system tray that embeds icons
// into sockets of a size the test chooses. The Xlib code lives in its own file: its short macro
// names (None, Bool, KeyPress ...) would clash with the framework's names in the tests.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace kvtest
{
    /** A plain window of another program, mapped on the screen while it lives, filled with
        one colour (0xRRGGBB). */
    class OtherProgramsWindow
    {
    public:
        OtherProgramsWindow (int x, int y, int width, int height, unsigned int colour = 0x404040);
        ~OtherProgramsWindow();

        bool isOpen() const;
        /** Goes beneath every other window (it stays above the root), where the windows that
            come later and the window manager's cannot be under it. */
        void lower();
        /** Takes the keyboard focus, as a window manager gives it to a window clicked. */
        void takeFocus();
        /** Whether the X server says that the keyboard focus is in this window. */
        bool hasFocus() const;

    private:
        struct Impl;
        std::unique_ptr<Impl> impl;
    };

    /** A press and a release of the first pointer button at a point of the screen, sent to
        the X server back to back in one flush, as a touchpad's tap sends them: through the
        server's test extension (XTest), so the pointer moves there and the window under it
        gets both, as from a person's hand. False when the extension cannot be reached. */
    bool tapAt (int x, int y);

    /** The first pointer button pressed at a point of the screen, and later released there,
        through the server's test extension: with the program's message loop running between
        the two, as between a hand's press and release (some 100 ms), so that whatever the
        press changes is painted before the release comes. False when the extension cannot be
        reached. */
    bool pressAt (int x, int y);
    bool releaseAt (int x, int y);
    /** The pointer moves to a point of the screen, with whatever buttons are down held (a hand
        that wobbles or drags between its press and its release). False without the extension. */
    bool movePointerTo (int x, int y);

    /** A click as a hand makes it: the pointer comes to rest at a point of the screen, the
        first button goes down, and comes up 100 ms later (XTest). False without the
        extension. */
    bool clickAt (int x, int y);

    /** Keys pressed together as a hand presses them (XTest): each key goes down in order, all
        are held 100 ms and come up in reverse order; keys by their X names ("Control_L",
        "s"). The keyboard focus decides which window gets them. False without the extension
        or for a name the server's keyboard has no key for. */
    bool pressKeys (const std::vector<std::string>& keyNames);

    /** The same tap on the middle of a window, wherever it sits (an icon embedded in a tray
        knows its place on the screen only through the server). */
    bool tapOnWindow (unsigned long window);

    /** Which windows the pointer is in, from the root's child down to the deepest, and
        whether another client holds a pointer grab (the server then hands it the pointer's
        events): "pointer at 12,1067: 0x600004 0x600010 0x1e00003; no grab". */
    std::string windowsUnderThePointer();

    /** Where the server has a window, as "x y width height" on the screen; "none" when it
        has no such window or the window is not shown. */
    std::string windowPlaceOnScreen (unsigned long window);

    /** What the screen shows where a window sits, as the person sees it (whatever covers
        the window counts): its width and height, and each pixel as 0xRRGGBB, row by row.
        Empty (0 x 0) when the window is not shown or does not lie wholly on the screen. */
    struct ShownPixels
    {
        int width = 0, height = 0;
        std::vector<unsigned int> rgb;
    };
    ShownPixels shownPixels (unsigned long window);
    /** Puts the topmost window on the screen at a point (another program's, unframed) beneath
        every other window; false where none lies there or without X. */
    bool lowerTheWindowAt (int x, int y);
    /** The root window of the display's default screen; 0 without X. */
    unsigned long rootWindow();

    /** Whether a window manager runs on the display: the root window names its check window
        (_NET_SUPPORTING_WM_CHECK), and that window exists. */
    bool aWindowManagerRuns();

    /** What owns the system tray of the display's default screen (its selection
        "_NET_SYSTEM_TRAY_S<screen>"): empty when nothing does, or else the display, the owner's
        window and, where the server knows it, the owner's process, as
        ":12: _NET_SYSTEM_TRAY_S0 is owned by window 0x600004 of process 4242 (trayer)". */
    std::string systemTrayOwner();

    /** A system tray in a panel of its own at the top right of the screen: it owns the tray
        selection of the screen, tells the root window so (MANAGER), and embeds each icon that
        asks to dock into a socket of socketWidth x socketHeight, leaving the icon window at its
        own size, as a tray that sizes its sockets by rules of its own does. Served from a
        thread of its own. A busy tray takes its time: each icon is embedded embedDelayMs
        after it asked. */
    class EmbeddingTray
    {
    public:
        EmbeddingTray (int socketWidth, int socketHeight, int embedDelayMs = 0);
        ~EmbeddingTray();

        bool isRunning() const;
        /** How many icons it has taken in (counted as it begins, before it maps them). */
        int iconsEmbedded() const;
        /** How many icons were already mapped when it came to embed them, so that they showed
            on the desktop on their own before. */
        int iconsMappedBeforeTheyWereEmbedded() const;
        /** Gives every socket, now and later, this size. */
        void resizeSockets (int width, int height);

    private:
        struct Impl;
        std::unique_ptr<Impl> impl;
    };

    /** A window manager that places every new window itself, at the screen's top-left corner,
        whatever place the window asked for (as window managers with placement rules of their
        own do), and afterwards moves and sizes windows as they ask. It frames nothing. Served
        from a thread of its own; it lets go of the screen when it goes. */
    class TopLeftPlacingWindowManager
    {
    public:
        TopLeftPlacingWindowManager();
        ~TopLeftPlacingWindowManager();

        /** Whether it manages the screen (no other window manager did). */
        bool isRunning() const;
        /** How many windows it has placed. */
        int windowsPlaced() const;

    private:
        struct Impl;
        std::unique_ptr<Impl> impl;
    };
}
