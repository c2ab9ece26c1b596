#pragma once

#include "client/comm/KVBarsNotificationComponent.h"
#include "client/comm/KVKeptNotices.h"
#include "client/net/KVShutdown.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <memory>

class KVStatusNotifierItem;
class KVSystemTray;

/**
    The client's icon in the desktop's status area. A click on it opens or closes the
    status-bar popup under the icon (or at the pointer, where the tray does not tell the icon's
    place). It tells the popup whether the client is up to date ("Ready to roll") or working on
    server tasks ("Working on your files"), and keeps the launch window's tab interface for the
    popup's rows.

    On Linux the icon is a StatusNotifierItem on the session bus where a watcher with a host
    shows it; its Activate opens the popup at the point the desktop gives. Only where no
    watcher shows it, the icon asks an X11 system tray to embed a window of its own (drawn and
    heard on the item's own connection to the tray, so that the framework keeps no window for
    it), and counts as shown only once it has really docked. "In tray" means that one of the
    two is shown now; it is asked again while the client runs, as watchers and trays come and
    go. Where neither is shown, the launch window's header offers a button that opens the same
    popup, and an icon that goes away while the launch window is hidden brings the window
    back.

    The system notices that the desktop cannot show (no notification service runs) are kept
    for the popup's notification list while the item lives.

    The application deletes it at shutdown (deleteInstance()). Its popup is a window of the
    framework and must go while the framework still runs: whatever its owner forgets, the
    framework's own shutdown deletes it before the message manager goes.
*/
class StatusItem : public juce::Component,
                   public KVBarsNotificationComponent::Owner,
                   private juce::Timer,
                   private juce::DeletedAtShutdown
{
public:
    StatusItem();
    ~StatusItem() override;

    KV_DECLARE_SINGLETON (StatusItem)

    /** False while the task panel holds a task, true once its last task has ended. Callable
        from any thread; the popup learns it on the message thread. */
    void setUpToDate (bool upToDate);
    bool isUpToDate() const { return upToDate.load(); }

    /** Offers the icon to the desktop; whether it is shown is known a little later
        (isInTray, and the listeners hear of it). The picture goes to status-notifier hosts
        that draw pixels, beside the symbolic icon's name; the tray icon's window draws the
        mark with a ground of its own (KVStatusIcon). */
    void showIcon (const juce::Image& icon);

    /** Whether the icon is shown now, by a status-notifier host or docked in a tray. */
    bool isInTray() const { return inTray; }
    /** Whether a status-notifier host shows the icon. */
    bool isShownByAHost() const;
    /** The icon's name on the session bus; empty while it has none. */
    juce::String getBusName() const;
    /** The item's connection to the X11 tray, opened once no host shows the icon and kept for
        the item's life; null before. */
    const KVSystemTray* getTrayConnection() const { return tray.get(); }
    /** The tray icon's window while it lives (asked to dock, or docked); 0 otherwise. */
    unsigned long iconWindow() const;

    /** Hears when the icon comes to be shown or stops being shown; on the message thread. */
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void trayStateChanged (bool inTray) = 0;
    };
    void addListener (Listener* listener)     { listeners.add (listener); }
    void removeListener (Listener* listener)  { listeners.remove (listener); }

    /** Whether the icon is highlighted (while the popup is open). */
    bool isHighlighted() const { return highlighted; }

    /** Hides the popup and removes the icon's highlight. */
    void hide() override;
    /** Whether presses on the application's windows are heard now: only for a moment after
        the popup hid itself, when a press may be the click that hid it. */
    bool isWatchingPresses() const;
    KVLaunchWindowTabbedPanelInterface* getTabsInterface() const override { return tabsInterface; }
    KVKeptNotices& getKeptNotices() override { return keptNotices; }

    /** Opens or closes the popup, as a click on the tray icon does: under the icon, or at the
        pointer while the icon's place is not known. */
    void togglePopup();
    /** Opens or closes the popup centred under a place on the screen (a button's bounds),
        beside it where the screen is too low. The click whose press hid the popup (the press
        took the popup's focus) only leaves it closed. */
    void togglePopupUnder (juce::Rectangle<int> placeOnScreen);
    /** What the desktop's Activate does: opens or closes the popup at that point, kept on the
        screen. An Activate that comes right after the popup hid (the press on the host's icon
        took the popup's focus) only leaves it closed; arrivedMs is when the desktop's call
        arrived, which a busy message thread may handle long after. */
    void activateAt (juce::Point<int> point, juce::uint32 arrivedMs);

    KVBarsNotificationComponent& getPopup() { return *popup; }

    /** Where the popup's top-left corner goes: centred under the icon and one pixel below it,
        or at the pointer when the icon's place on the screen is not known (empty bounds). */
    static juce::Point<int> popupPosition (juce::Rectangle<int> iconOnScreen, int popupWidth, juce::Point<int> pointer);

    /** The launch window, which comes back when the icon goes while it is hidden; set by the
        application, not owned. */
    juce::Component::SafePointer<juce::Component> launchWindow;

    /** Set by the launch window's content when it builds its tab column; not owned. */
    KVLaunchWindowTabbedPanelInterface* tabsInterface = nullptr;

private:
    void handleUpToDate();
    void highlight (bool shouldHighlight);
    void openPopupAt (juce::Point<int> topLeft);
    void closePopup();
    void togglePopupAt (juce::Rectangle<int> placeOnScreen);
    /** A press or a release on the tray icon's window: the release toggles the popup, but
        the click whose press found it open, or that came right after it hid, only leaves it
        closed. */
    void iconInput (bool pressed);
    /** Whether the popup hid so shortly before a click made at clickMs (or after it, when the
        click waited behind the hiding) that it is the click that hid it. */
    bool justHidByThisClick (juce::uint32 clickMs) const;
    /** Whether the popup hid during the press of the click now being handled in this
        process, or just before that press arrived (pressArrived). */
    bool hiddenByThisClicksPress() const;
    /** A press on one of the application's windows has arrived. */
    void pressArrived();
    struct PressWatch;
    void timerCallback() override;
    void checkTray();
    /** Opens the item's connection to the tray, once, and hears its news from then on. */
    void followTheTray();
    void stopFollowingTheTray();
    /** Takes what the tray connection has read: news of the tray and the icon's input. */
    void readTheTray();
    /** Reads the tray connection again soon where events wait in its queue, read along with
        the answers to questions asked outside readTheTray. */
    void takeWaitingNewsSoon();
    bool xembedDocked();

    // Kept here so that the popup shows the right state line whenever it opens.
    std::atomic<bool> upToDate { true };
    KVKeptNotices keptNotices;   // outlives the popup, which shows them
    std::unique_ptr<KVBarsNotificationComponent> popup;
    std::unique_ptr<PressWatch> pressWatch;
    std::unique_ptr<KVStatusNotifierItem> notifierItem;
    std::unique_ptr<KVSystemTray> tray;   // while no host shows the icon, for the item's life
    juce::ListenerList<Listener> listeners;
    juce::Image icon;
    unsigned long trayManager = 0;   // the tray asked to embed the icon; 0 for none
    int dockAttempts = 0;            // how often that tray was asked
    juce::uint32 dockRequestTime = 0;
    juce::uint32 gaveUpAt = 0;       // when a tray last left the icon unembedded too long
    juce::uint32 lastHidden = 0;
    int hiddenByPress = -1;          // the desktop's click count of the press that hid the popup
    juce::uint32 iconPressedAt = 0;  // when the last press on the tray icon arrived; 0 once released
    bool iconPressFoundItShown = false;
    bool iconMapped = false;         // the item has mapped the tray icon's window
    bool readPosted = false;
    bool inTray = false;
    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusItem)
};

/** The dock icon of other systems; hidden windows already leave the task bar here. */
class DockIconManager
{
public:
    static void setDockIconVisible (bool visible);
};
