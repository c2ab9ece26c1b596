#pragma once

#include "client/comm/KVKeptNotices.h"
#include "client/ui/kit/LoadingAnimating.h"
#include "client/ui/kit/ProgressBarPanel.h"
#include "client/ui/kit/skins/KVBarsNotificationsLookAndFeel.h"
#include "client/ui/kit/buttons/KVTextIconButton.h"
#include "client/ui/library/header/KVHeaderBarHosts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace KVWindowEventQueue { class HandOver; }

class KVBNNotificationsView;
class KVLaunchWindowTabbedPanelInterface;
class KVSamplesTab;
class KVSoundLibraryPlayerBar;

/** The popup's task list: the task panel (not owned), over the whole view. */
class KVBNDownloadsView : public juce::Component
{
public:
    KVBNDownloadsView();
    ~KVBNDownloadsView() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
};

/** The popup's reduced sound library with its player bar, 80 pixels high, at the bottom. */
class KVBNMediaLibraryView : public juce::Component
{
public:
    KVBNMediaLibraryView();
    ~KVBNMediaLibraryView() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    KVSamplesTab& getSamplesTab()          { return *samplesTab; }
    KVSoundLibraryPlayerBar& getPlayerBar() { return *playerBar; }

private:
    juce::Component holder;
    std::unique_ptr<KVSamplesTab> samplesTab;
    std::unique_ptr<KVSoundLibraryPlayerBar> playerBar;
};

/**
    The popup that drops down under the status-bar item: a dark speech bubble with the
    application's name between a web and a folder button, the task panel, the "Sounds" and
    "Notifications" tabs over the reduced sound library or the notification rows, and the
    state line ("Ready to roll" with a tick, "Working on your files" with a spinner, or, once
    nothing works and rows of failed tasks stay, how many failed with a red mark). With more
    than three tasks a button expands the task panel over the whole popup.

    The status-bar item owns, places, shows and hides it. It asks for the keyboard focus as it
    opens, and hides itself through the item when the focus it had goes elsewhere, when a window
    of the program takes the focus, and on Escape. Its height follows the tasks, the active tab
    and the rows. The notices the desktop could not show are rows of its notification list; it
    opens on that list while one of them is new.
*/
class KVBarsNotificationComponent : public juce::Component,
                                    public juce::Button::Listener,
                                    public juce::FocusChangeListener,
                                    public KVSoundLibraryHeaderBarPopup,
                                    private juce::KeyListener,
                                    private juce::ChangeListener,
                                    private KVKeptNotices::Listener
{
public:
    static constexpr int popupWidth = 363;
    static const juce::Colour COLOUR_TEXT_STATUS;
    static const juce::Colour COLOUR_TOP_HEADER_BG;
    static const juce::Colour COLOUR_TAB_BUTTON_BG;

    /** What the popup needs of the status-bar item that owns it. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /** Hides the popup and the item's highlight. */
        virtual void hide() = 0;
        /** The launch window's tab column, for the rows that open projects and rooms. */
        virtual KVLaunchWindowTabbedPanelInterface* getTabsInterface() const = 0;
        /** The notices the desktop could not show, for the notification list. */
        virtual KVKeptNotices& getKeptNotices() = 0;
    };

    explicit KVBarsNotificationComponent (Owner& owner);

    /** Where the popup finds the task layer's panel of task rows (a component that is a task
        list): made when `create` is set, else only when it exists. The application installs
        it; without it the popup shows no tasks. */
    using TaskPanelSource = std::function<juce::Component* (bool create)>;
    static void setTaskPanelSource (TaskPanelSource source);
    static juce::Component* getTaskPanel (bool create);
    /** The task rows' height: 55 per row, at most three rows. */
    static int taskRowsHeight();
    ~KVBarsNotificationComponent() override;

    void setUpToDate (bool upToDate);
    bool isUpToDate() const               { return upToDate; }
    /** Whether the state line tells of failed tasks. */
    bool showsFailure() const             { return failedShown; }
    juce::String getStateLine() const     { return statusTextLabel.getText(); }

    /** Computes the height for the content and moves there (animated while on the desktop). */
    void updateBounds() override;
    /** The height updateBounds gives for the present content. */
    int computeHeight() const;

    /** Puts the popup on the desktop where it was placed, fading in, and asks for the
        keyboard focus. */
    void show();
    void hide();
    bool isShowing() const;

    /** Where the arrow points, across the popup from its left edge: at what opened it, which
        lies off the popup's middle when the screen's edge pushed the popup aside. Kept within
        the bubble's straight top edge. None: the popup stands beside what opened it and has
        no arrow. The popup starts with its arrow in the middle. */
    void setArrowX (std::optional<int> x);
    /** Where the arrow's tip is drawn now; none without an arrow. */
    std::optional<int> getArrowX() const;

    /** Whether it draws its soft shadow round the bubble, which only a compositing manager
        shows: without one, as it was put on the desktop last, its window is cut to the
        bubble and shows neither shadow nor fade. */
    bool drawsShadow() const                       { return composited; }

    /** The tags panel's height of the reduced library; not used. */
    void setHeightOfTagsPanel (int) override {}

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    void globalFocusChanged (juce::Component* focused) override;
    /** Escape closes it, also where one of its fields has the keyboard focus and would take
        the key for itself. */
    bool keyPressed (const juce::KeyPress&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void visibilityChanged() override;
    void mouseUp (const juce::MouseEvent&) override;

    bool isExpanded() const                        { return expanded; }
    juce::TextButton& getSoundsButton()            { return soundsButton; }
    juce::TextButton& getNotificationsButton()     { return notificationsButton; }
    KVTextIconButton& getMoreButton()              { return *moreButton; }
    juce::ImageButton& getFolderButton()           { return folderButton; }
    juce::ImageButton& getWebButton()              { return webButton; }
    juce::Label& getTitleLabel()                   { return titleLabel; }
    LoadingAnimating& getBusyIndicator()           { return busyIndicator; }
    KVBNDownloadsView& getDownloadsView()          { return downloadsView; }
    KVBNNotificationsView& getNotificationsView()  { return *notificationsView; }
    KVBNMediaLibraryView& getMediaLibraryView()    { return *mediaLibraryView; }
    Owner& getOwner() const                        { return owner; }

private:
    /** The task panel's rows changed: the task view takes their height. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void keptNoticesChanged() override;
    /** Shows the reduced library or the notification list, as the tab buttons do. */
    void showTab (bool library);
    void hideThroughOwner();
    bool mouseIsOverPopup() const;
    int numTaskRows() const;
    /** The state line for the up-to-date state and the failed tasks' rows. */
    void showState();
    /** The bubble without its arrow, within the room its shadow takes round it. */
    juce::Rectangle<float> bubbleBody() const;
    juce::Point<float> arrowTip() const;
    /** The bubble with its arrow. */
    juce::Path bubblePath() const;
    /** Without a compositing manager, cuts the window on the desktop to the bubble. */
    void cutWindowToTheBubble();
    /** Hears the keys of the component of the popup that has the keyboard focus before it
        does (a search field takes Escape for itself); none for nullptr. */
    void listenToKeysOf (juce::Component* focused);

    Owner& owner;
    KVBarsNotificationsLookAndFeel lookAndFeel;   // outlives the popup's children
    bool upToDate = true;
    bool failedShown = false;
    bool expanded = false;
    int extraHeight = 130;
    juce::Rectangle<int> tabBarArea;
    juce::Image tick;
    bool hasArrow = true;
    std::optional<int> arrowX;   // none: the middle
    juce::Image shadow;   // the bubble's shadow at the popup's size and arrow
    bool composited = true;   // a compositing manager drew the screen as it was last shown
    juce::Point<float> shadowTip;

    juce::Label titleLabel { "korvanthilLabel", "Korvanthell ZOR" };
    juce::Label statusTextLabel { "statusTextLabel", "Ready to roll" };
    juce::TextButton notificationsButton { "Notifications", "Show notifications view" };
    juce::TextButton soundsButton { "Sounds", "Show media library view" };
    juce::ImageButton folderButton { "folderImageButton" };
    juce::ImageButton webButton { "webImageButton" };
    KVBNDownloadsView downloadsView;
    std::unique_ptr<KVBNNotificationsView> notificationsView;
    std::unique_ptr<KVBNMediaLibraryView> mediaLibraryView;
    LoadingAnimating busyIndicator;
    std::unique_ptr<KVTextIconButton> moreButton;
    juce::Component::SafePointer<juce::Component> listenedTaskPanel;
    juce::WeakReference<juce::Component> focusedBeforeShown;   // where the focus was as it opened
    bool hadFocus = false;                                       // since it opened

    juce::Component::SafePointer<juce::Component> keysHeard;    // the focused child it hears keys of

    /** While it shows, its own fading repaints may read its focus events off the connection
        and leave them unhandled (see KVWindowEventQueue): they are handed on as they are read. */
    std::unique_ptr<KVWindowEventQueue::HandOver> waitingWindowEvents;

    JUCE_DECLARE_NON_COPYABLE (KVBarsNotificationComponent)
};
