#pragma once

#include "client/comm/KVBarsNotificationComponent.h"
#include "client/net/KVShutdown.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <memory>


/**
    The client's icon in the system tray. A click opens or closes the status-bar popup under
    the icon (or at the pointer, where the tray does not tell the icon's place). It tells the
    popup whether the client is up to date ("Ready to roll") or working on server tasks
    ("Working on your files"), and keeps the launch window's tab interface for the popup's rows.

    Where the desktop has no tray the icon is not shown and the client runs on without it.

    The application deletes it at shutdown (deleteInstance()). Being a window of the framework,
    it must go while the framework still runs: whatever its owner forgets, the framework's own
    shutdown deletes it before the message manager goes.
*/
class StatusItem : public juce::SystemTrayIconComponent,
                   public KVBarsNotificationComponent::Owner,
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

    /** Shows the icon in the tray; false (and nothing shown) when the desktop has no tray. */
    bool showIcon (const juce::Image& icon);
    bool isInTray() const { return inTray; }

    /** Whether the icon is highlighted (while the popup is open). */
    bool isHighlighted() const { return highlighted; }

    /** Hides the popup and removes the icon's highlight. */
    void hide() override;
    KVLaunchWindowTabbedPanelInterface* getTabsInterface() const override { return tabsInterface; }

    /** Opens or closes the popup, as a click on the icon does. */
    void togglePopup();

    KVBarsNotificationComponent& getPopup() { return *popup; }

    /** Where the popup's top-left corner goes: centred under the icon and one pixel below it,
        or at the pointer when the icon's place on the screen is not known (empty bounds). */
    static juce::Point<int> popupPosition (juce::Rectangle<int> iconOnScreen, int popupWidth, juce::Point<int> pointer);

    /** The launch window, which gets the keyboard focus when the popup opens; set by the
        application, not owned. */
    juce::Component::SafePointer<juce::Component> launchWindow;

    /** Set by the launch window's content when it builds its tab column; not owned. */
    KVLaunchWindowTabbedPanelInterface* tabsInterface = nullptr;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    void handleUpToDate();
    void highlight (bool shouldHighlight);

    // Kept here so that the popup shows the right state line whenever it opens.
    std::atomic<bool> upToDate { true };
    std::unique_ptr<KVBarsNotificationComponent> popup;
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
