#pragma once

#include "client/app/tabs/KVTabContentComponentHandler.h"
#include "client/model/records/KVNotification.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KVLaunchWindowTabContentComponent;
class KVLaunchWindowTabbedPanelInterface;

/**
    One row of a notification list: the notification (not owned) with its time and the row's
    height, which the row's component writes back at every layout. A notification's destructor
    removes the rows that show it, so a row never outlives its notification; a row deleted first
    (with its list) unhooks itself from the notification.
*/
class KVNotificationsListItem : public juce::TreeViewItem
{
public:
    KVNotificationsListItem (KVNotification* notification, const juce::Time& time, bool registerAsTabRow);
    ~KVNotificationsListItem() override;

    bool mightContainSubItems() override               { return false; }
    int getItemHeight() const override                 { return (int) rowHeight; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics&, int, int) override {}
    void itemClicked (const juce::MouseEvent&) override;

    KVNotification* getNotification() const { return notification; }
    const juce::Time& getTime() const      { return time; }

    /** Who the row names: the sender, or "You" for the logged-in user. */
    static juce::String whoOf (const KVNotification& notification);

    /** An integer of the notification's content (0 when missing); a key "a.b" reads "b"
        inside the object "a". */
    static juce::int64 contentId (const KVNotification& notification, const juce::String& key);

    /** Tells the tree that a row's height changed, after the current layout pass. */
    void rowHeightChanged();

protected:
    juce::Time time;
    KVNotification* notification = nullptr;
    juce::int64 rowHeight = 82;
    juce::int64 notificationId = 0;

private:
    bool tabRow = false;

    JUCE_DECLARE_NON_COPYABLE (KVNotificationsListItem)
};

/**
    The component that draws a notification row: picture, one sentence (who in bold, action and
    object), an external-link button behind the first line when the notification has a project
    page, and a grey date line.
*/
class KVNotificationListItemComponent : public juce::Component,
                                        public juce::Button::Listener
{
public:
    static const juce::Colour NOTIFICATION_TEXT_COLOUR;
    static const juce::Colour TIME_TEXT_COLOUR;

    KVNotificationListItemComponent (juce::int64& rowHeight, KVNotificationsListItem* item);
    ~KVNotificationListItemComponent() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    virtual void setDateTime (const juce::Time&);
    void buttonClicked (juce::Button*) override;

    void setTexts (const juce::String& who, const juce::String& action, const juce::String& object,
                   const juce::String& extra, bool showLink);
    int getContentHeight() const;

    void setOnline (bool isOnline)                   { online = isOnline; }
    void setLinkAddress (const juce::String& address) { linkAddress = address; }
    juce::String getLinkAddress() const               { return linkAddress; }
    juce::String getDateText() const                  { return dateText; }
    /** The date line as drawn: the extra text, " - " and the date, or the date alone. */
    juce::String getDateLine() const;
    juce::String getRowText() const                   { return rowText.getText(); }
    const juce::AttributedString& getAttributedText() const { return rowText; }
    juce::ImageButton& getLinkButton()                { return linkButton; }

protected:
    juce::Image linkIcon;
    juce::ImageButton linkButton { "linkButton" };
    juce::String whoText, actionText, objectText, extraText, dateText;
    bool online = false;
    juce::String linkAddress;
    juce::AttributedString rowText;
    std::unique_ptr<juce::TextLayout> layout;
    juce::Colour backgroundColour;
    juce::int64& rowHeight;
    KVNotificationsListItem* item = nullptr;

private:
    juce::Font plainFont() const;

    JUCE_DECLARE_NON_COPYABLE (KVNotificationListItemComponent)
};

/** What both notification lists share: the hidden root over rows without indent or buttons,
    the broadcasters they hear, and the rows going before the tree. */
namespace KVNotificationTrees
{
    void setUp (juce::TreeView& tree, juce::TreeViewItem& root);
    void listen (juce::ActionListener* listener, bool shouldListen);
    void tearDown (juce::TreeView& tree, juce::TreeViewItem& root);
}

/**
    The notifications tab's list: the reference-data manager's notifications, newest at the
    top. A left click opens the project or invitation, a right click marks the notification
    read, which takes its row away. It keeps the unread count on its tab's button.
*/
class KVNotificationsListComponent : public juce::Component,
                                     public juce::ActionListener,
                                     public KVTabContentComponentHandler,
                                     private juce::Timer
{
public:
    KVNotificationsListComponent();
    ~KVNotificationsListComponent() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;

    /** Adds the rows of the notifications that have none yet, each at the top. */
    void update();
    /** Opens the notification's project or invitation in the launch window. */
    void showSenderView (KVNotification* notification);

    /** What a left click opens for a type: "project" or "invitation" with the content key of
        the id, or nothing. */
    struct Target { juce::String kind, key; };
    static Target targetOf (const juce::String& type);

    juce::TreeView& getTree() { return tree; }
    int getNumRows() const    { return root->getNumSubItems(); }

private:
    /** The anchor of the notifications tip over the first row: registered once for the tips
        of a run, and moved with the row while the list lays itself out. */
    void registerFirstRowTip();
    /** The tree places its rows after its own layout: the anchor is placed again then. */
    void timerCallback() override;

    /** Tries the tip's anchor again whenever the tree comes on screen or moves: its tab is
        shown by making a parent visible, which lays nothing out anew. */
    struct OnScreenWatcher : public juce::ComponentMovementWatcher
    {
        OnScreenWatcher (KVNotificationsListComponent& list, juce::Component& watched)
            : juce::ComponentMovementWatcher (&watched), owner (list) {}
        void componentMovedOrResized (bool, bool) override  { owner.registerFirstRowTip(); }
        void componentPeerChanged() override                { owner.registerFirstRowTip(); }
        void componentVisibilityChanged() override          { owner.registerFirstRowTip(); }
        KVNotificationsListComponent& owner;
    };

    juce::TreeView tree { "notificationsTreeView" };
    std::unique_ptr<KVNotificationsListItem> root;
    std::unique_ptr<OnScreenWatcher> onScreenWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNotificationsListComponent)
};
