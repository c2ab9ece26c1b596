#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>

/**
    The program's item in the desktop's status area, through the StatusNotifierItem protocol of
    Linux desktops: an object "/StatusNotifierItem" of interface "org.kde.StatusNotifierItem"
    under a bus name of its own ("org.kde.StatusNotifierItem-<pid>-<n>") on the session bus,
    registered with "org.kde.StatusNotifierWatcher" whenever a watcher runs. The item has a
    title, an icon and no menu of its own: a click (Activate) and a right click (ContextMenu)
    both reach the activation handler. The icon goes by a name in the icon theme (IconName,
    with IconThemePath where the program's own icons lie), which hosts draw in the panel's
    colours when it is a symbolic one, and as pixel data (IconPixmap), which hosts that find
    no such name show instead; hosts draw pixel data as it is, on whatever panel.

    The item counts as shown while a watcher has accepted it and says that a host (the panel
    that draws the items) is registered. It is asked again whenever the watcher comes or goes
    (its bus name changes owner) or a host registers or leaves.

    The bus is served from a GLib loop on a thread of its own. The handlers are called on the
    message thread, never after the item is gone; the change handler at least once, when the
    first answer is known (also when there is no session bus at all).
*/
class KVStatusNotifierItem
{
public:
    struct Handlers
    {
        /** Activate or ContextMenu, with the screen point the desktop gave and when the call
            arrived (juce::Time::getMillisecondCounter()): a busy message thread may run the
            handler much later. */
        std::function<void (juce::Point<int>, juce::uint32 arrivedMs)> activated;
        /** Whether the item is shown changed, or the first answer is known. */
        std::function<void()> changed;
    };

    /** Starts serving the item on the session bus. Message thread. iconName names the icon in
        the icon theme (none when empty); iconThemePath is a folder of icon themes that holds it
        (empty where the desktop's own theme folders do). */
    KVStatusNotifierItem (const juce::String& title, const juce::Image& icon, Handlers handlers,
                          const juce::String& iconName = {}, const juce::String& iconThemePath = {});
    /** Leaves the bus (the watcher drops the item) and stops the loop. Message thread. */
    ~KVStatusNotifierItem();

    /** Whether a watcher with a host shows the item now. */
    bool isShown() const;
    /** Whether the first answer (watcher or none) is known. */
    bool isSettled() const;
    /** The item's name on the bus; empty without a bus. */
    juce::String getBusName() const;

    /** The icon as the protocol sends it: 32-bit ARGB pixels, row by row, each in network
        byte order (alpha first). */
    static juce::MemoryBlock pixmapOf (const juce::Image& icon);

private:
    struct Impl;
    std::shared_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (KVStatusNotifierItem)
};
