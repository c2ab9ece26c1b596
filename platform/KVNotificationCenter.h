#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    How the programs tell the user about events outside their windows: a system notification
    with a title, a text and optionally a picture, shown by the desktop's notification service
    (libnotify, driven from a GLib loop on a thread of its own). Where no such service runs the
    notice is simply not shown; nothing reports that. Both code bases use it (the plug-in for
    its offline and download notices). A notice the desktop does not show goes to the unshown
    handler, where the program can keep it in reach in its own windows.

    One kind of notice offers a "Backup" button: "Project scan finished" with an id other than
    -1 and a text whose leading number is at least 1, and only where the service offers
    actions. A click on it calls the backup handler with the notice's id, on the message
    thread.
*/
class KVNotificationCenter
{
public:
    /** Shows a notice; callable from any thread, never waits for the user. A picture address
        (http or https only) is loaded on the calling thread. A notice that the program lists
        in its own windows anyway is not reported when unshown (reportIfUnshown false). */
    static void displayMessage (const juce::String& title, const juce::String& text,
                                const juce::String& imageUrl, juce::int64 id, bool reportIfUnshown = true);

    /** Whether the notice gets the "Backup" button where the service offers actions. */
    static bool wantsBackupAction (const juce::String& title, const juce::String& text, juce::int64 id);

    /** The program name the notices are shown under ("Korvanthell ZOR" unless set); takes
        effect when set before the first notice of the process. */
    static void setApplicationName (const juce::String& name);

    /** What a click on "Backup" does with the notice's id; called on the message thread. */
    static void setBackupHandler (std::function<void (juce::int64)> handler);

    /** Hears each notice the desktop could not show (no session bus, no notification service
        on it, or a service that refused it); called on any thread. Notices that a presenter
        takes are not reported. An empty function stops the reports. */
    static void setUnshownHandler (std::function<void (const juce::String& title, const juce::String& text)> handler);

    /** Adds the folder, once, to the file manager's bookmarks ($XDG_CONFIG_HOME/gtk-3.0/bookmarks)
        with the name "Korvanthell". Icon data is accepted and not used. False when the
        bookmarks file cannot be written. */
    static bool addFolderToFavs (const juce::String& folderPath, const void* iconData = nullptr, int iconSize = 0);

    /** Receives the notices instead of the desktop's service (tests install one to see what
        would have been shown). */
    class Presenter
    {
    public:
        virtual ~Presenter() = default;
        virtual void display (const juce::String& title, const juce::String& text,
                              const juce::String& imageUrl, juce::int64 id) = 0;
    };

    /** Installs a presenter (not owned); null restores the desktop's service. */
    static void install (Presenter* presenter);

    /** Waits until the notices handed to the desktop's service so far have been sent. */
    static void flush();
};
