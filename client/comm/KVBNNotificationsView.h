#pragma once

#include "client/comm/KVKeptNotices.h"
#include "client/comm/KVNotificationsListComponent.h"
#include "client/ui/kit/buttons/KVIconedTextButton.h"
#include "client/ui/kit/buttons/KVImageButtonsGroup.h"
#include "client/ui/kit/skins/KVBarsNotificationsLookAndFeel.h"

class KVBNNotificationsItemComponent;
class KVLaunchWindowTabbedPanelInterface;

/** A notification row of the status-bar popup. Any click goes to its listeners. */
class KVBNNotificationsItem : public KVNotificationsListItem
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void notificationsItemClicked (KVBNNotificationsItem* item, const juce::MouseEvent& e) = 0;
    };

    KVBNNotificationsItem (KVNotification* notification, const juce::Time& time);
    ~KVBNNotificationsItem() override;

    std::unique_ptr<juce::Component> createItemComponent() override;
    void itemClicked (const juce::MouseEvent&) override;

    /** Sets the live row's date again and refreshes its Pull icon. */
    void updateView();

    void addListener (Listener* listener)  { listeners.addIfNotAlreadyThere (listener); }
    KVBNNotificationsItemComponent* getComponent() const;

private:
    juce::Component::SafePointer<juce::Component> component;
    juce::Array<Listener*> listeners;
};

/** A row of a notice the desktop could not show: its title in bold, its text, and when it
    came. A click only brings the launch window to the front. */
class KVBNKeptNoticeItem : public KVBNNotificationsItem
{
public:
    explicit KVBNKeptNoticeItem (const KVKeptNotices::Notice& notice);

    std::unique_ptr<juce::Component> createItemComponent() override;
    int getNumber() const               { return number; }
    const juce::String& getTitle() const { return title; }
    const juce::String& getText() const  { return text; }

private:
    int number;
    juce::String title, text;
};

/**
    A status-bar notification row: the tab row's look on white, a relative date, no link
    button, and on hover an action panel on its right: Accept and Decline for invitations and
    applications, Pull for commits and shared library items.
*/
class KVBNNotificationsItemComponent : public KVNotificationListItemComponent
{
public:
    enum ButtonMode { noButtons = 0, acceptDecline = 1, pull = 2 };

    KVBNNotificationsItemComponent (juce::int64& rowHeight, KVBNNotificationsItem* item);
    ~KVBNNotificationsItemComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void resized() override;
    void setDateTime (const juce::Time&) override;
    void buttonClicked (juce::Button*) override;

    void showButtons();
    void updateThumbnail();

    static ButtonMode modeOf (const juce::String& type);
    ButtonMode getButtonMode() const { return buttonMode; }

    KVGradientComponent& getPanel()        { return panel; }
    juce::TextButton& getAcceptButton()    { return acceptButton; }
    juce::TextButton& getDeclineButton()   { return declineButton; }
    KVIconedTextButton& getPullButton()    { return pullButton; }

private:
    void answerInvitation (bool accept);
    void pullNotification();

    KVGradientComponent panel;
    juce::TextButton acceptButton { "acceptTextButton" };
    juce::TextButton declineButton { "declineTextButton" };
    KVIconedTextButton pullButton;
    KVBNNotificationsItem* bnItem = nullptr;
    KVBarsNotifIconedTextButtonLAF pullLook;
    ButtonMode buttonMode = noButtons;
};

/**
    The Notifications tab of the status-bar popup: "Notifications" with the count
    ("<n> unread") above the rows, newest at the top. A click on a row brings the launch window
    to the front and opens the notification's room, project or invitation there. The notices
    the desktop could not show (kept by the popup's owner) have their rows among them.
*/
class KVBNNotificationsView : public juce::Component,
                              public juce::ActionListener,
                              public KVBNNotificationsItem::Listener
{
public:
    KVBNNotificationsView();
    ~KVBNNotificationsView() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;
    void notificationsItemClicked (KVBNNotificationsItem* item, const juce::MouseEvent& e) override;

    /** Adds the new notifications' and kept notices' rows at the top, refreshes the others and
        the count. */
    void update();
    int getNumItems() const;
    int getTotalHeightOfAllItems() const;

    static void showNotificationsSenderView (KVNotification* notification, KVLaunchWindowTabbedPanelInterface* panel);

    juce::Label& getCountLabel()  { return numUnreadLabel; }
    juce::TreeView& getTree()     { return tree; }

private:
    juce::Label notificationsLabel { "notificationsLabel", "Notifications" };
    juce::Label numUnreadLabel { "numUnreadLabel" };
    juce::TreeView tree { "notificationsTreeView" };
    std::unique_ptr<KVBNNotificationsItem> root;
    juce::Array<KVBNKeptNoticeItem*> keptRows;   // oldest first; owned by the tree's root
    int lastKeptNumber = 0;

    void updateKeptRows();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVBNNotificationsView)
};
