#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

/**
    The X11 system tray (XEmbed): the window owning the selection "_NET_SYSTEM_TRAY_S<screen>"
    of the default screen is the tray's manager, which embeds icon windows that ask to dock.
    A tray may own the selection and still never embed an icon, or embed it where nobody sees
    it (a socket one pixel wide): an icon counts as shown only once it has really docked and
    the user can see enough of it.

    One connection to the display for the object's life, apart from the framework's: its
    questions must not disturb the framework's connection or its lock. It follows the tray by
    events rather than by asking again and again: a tray that starts announces itself to the
    root window (MANAGER), the manager's window goes with its tray, and the icon window and the
    windows it sits in tell when they are reparented, mapped, unmapped, moved or resized. The
    connection's descriptor becomes readable when such news waits; takeNews() reads it.

    The icon's window is the object's own too (makeIconWindow), drawn and heard on the same
    connection: the framework keeps no window for it, nor anything that wakes for one.
*/
class KVSystemTray
{
public:
    /** Opens the connection to the default display; isConnected() is false without one. */
    KVSystemTray();
    ~KVSystemTray();

    bool isConnected() const;

    /** The connection's file descriptor, to wait on for news; -1 without a connection. */
    int fileDescriptor() const;

    /** The tray manager's window, or 0 where the desktop has no tray. The window is followed
        from then on: its going is news. */
    unsigned long managerWindow();

    /** Makes the icon's window, unmapped, side x side, of the screen's default visual and
        opaque: the painter fills all of it whenever it shows or changes size. A press or a
        release of the left, middle or right button on it goes to the input handler (true for
        a press), from takeNews(); a release belongs to the last press on the icon, wherever
        the pointer went meanwhile. Replaces an earlier one; 0 where there is no connection or
        it could not be made. */
    unsigned long makeIconWindow (int side,
                                  std::function<void (juce::Graphics&, juce::Rectangle<int>)> painter,
                                  std::function<void (bool pressed)> inputHandler);
    /** Destroys the icon's window, if there is one; a tray that had embedded it lets it go. */
    void destroyIconWindow();
    /** The icon's window, or 0 while there is none. */
    unsigned long iconWindow() const;
    /** Maps the icon's window: a tray that takes an icon in maps it itself (_XEMBED_INFO
        asks it to), one that does not leaves it to the icon. */
    void mapIconWindow();
    /** Where the icon's window is on the screen, in the screen's pixels; empty while it is
        not viewable. */
    juce::Rectangle<int> iconPlaceOnScreen();

    /** Asks the tray to embed a window, not yet shown: the window manager is to leave it alone
        (it would frame it as a window of its own, and the tray would lose it), the tray is told
        that the icon wants to be shown once embedded (_XEMBED_INFO) and at which size (size
        hints with the least and the base size, side x side, which trays read to size the place
        they give an icon: without them some give it a socket one pixel wide), and then asked to
        dock it. The window is followed from then on. */
    void askToDock (unsigned long iconWindow, int side);

    /** Whether a tray has taken the icon window in: its parent is neither the root window nor
        a window manager's frame. Says nothing of whether it shows. */
    bool isEmbedded (unsigned long iconWindow);

    /** Whether the icon window is docked: embedded in another window (its parent is not the
        root window, nor a window manager's frame), viewable, and at least
        minimumVisibleSide pixels of it visible each way through the windows it sits in. */
    bool isDocked (unsigned long iconWindow);

    /** How much of a window the user can see each way: its area clipped by every window it
        sits in and by the screen; empty (0 x 0) when it is not viewable. */
    struct Extent { int width = 0, height = 0; };
    Extent visibleExtent (unsigned long window);

    /** Whether events wait in the connection's queue, read there along with the answers to
        questions: the descriptor no longer tells of them. */
    bool hasWaitingEvents() const;

    /** Reads what waits on the connection; true when any of it concerns the tray or the icon's
        place (a tray came, the manager went, the icon or a window it sits in changed). The
        icon window's own drawing and input are handled on the way. */
    bool takeNews();

    /** The least width and height of an icon's visible area that counts as shown. */
    static constexpr int minimumVisibleSide = 8;

    /** How many requests the connection has sent the X server: one that only waits for news
        sends none. */
    unsigned long requestsSent() const;

    /** How many connections to the display the objects of this class have opened in this
        process. */
    static int connectionsOpened();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    KVSystemTray (const KVSystemTray&) = delete;
    KVSystemTray& operator= (const KVSystemTray&) = delete;
};
