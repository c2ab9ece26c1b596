#pragma once

#include "client/model/records/KVConversation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KVInvite;
class KVUser;

/**
    What the chat views ask of windows that other parts of the client own: the recipient
    picker, the chat side menu, the project popup, the browse tab, the contact picker of the
    invitation form, the invitation rows and the notification list. The owner of each sets
    its hook at start-up; without a hook the chat views do without it (or use the small
    stand-in named below), so they never wait on a window that is not there.
*/
namespace KVChatHooks
{
    /** Runs the recipient picker modally: the chosen users, or nothing when cancelled. */
    using RecipientPicker = std::function<std::optional<std::vector<KVUser*>>()>;
    void setRecipientPicker (RecipientPicker);
    std::optional<std::vector<KVUser*>> pickRecipients();

    /** Selects (creating it when missing) the chat side menu's button of a room. */
    using SideMenuRoom = std::function<void (const KVConversation&)>;
    void setSideMenuRoom (SideMenuRoom);
    void showRoomInSideMenu (const KVConversation&);

    /** Hides the chat side menu and deselects its button. */
    using SideMenuHider = std::function<void()>;
    void setSideMenuHider (SideMenuHider);
    void hideSideMenu();

    /** Opens the project information popup of a project for a conversation view, pointing at
        an area of the main window; returns the popup (to be dismissed later) or null. */
    using ProjectPopup = std::function<juce::Component* (juce::int64 projectId, juce::Component& view, juce::Rectangle<int> area)>;
    void setProjectPopup (ProjectPopup);
    juce::Component* openProjectPopup (juce::int64 projectId, juce::Component& view, juce::Rectangle<int> area);

    /** Hides the conversation view embedded in the browse tab (the view's parent). */
    using BrowseCloser = std::function<void (juce::Component& browseTab)>;
    void setBrowseCloser (BrowseCloser);
    bool closeBrowseWorkspace (juce::Component& parent);

    /** A contact picker for the invitation form: the component, the users chosen in it, and
        how it reports a change of the choice. */
    struct ContactPicker
    {
        std::unique_ptr<juce::Component> component;
        std::function<std::vector<KVUser*>()> chosen;
        std::function<void (std::function<void()>)> onChange;
    };
    using ContactPickerFactory = std::function<ContactPicker (int displayMode, const juce::String& caption)>;
    void setContactPickerFactory (ContactPickerFactory);
    /** The owner's picker, or the chat views' own checked list of the user's contacts. */
    ContactPicker makeContactPicker (int displayMode, const juce::String& caption);

    /** A row of an invitation list (82 pixels high) that shows one invitation; `received` says
        which list it sits in. `setInvite` fills a row made by the same factory. */
    struct InviteRowFactory
    {
        std::function<juce::Component* (juce::ListBox& owner, bool received)> create;
        std::function<void (juce::Component& row, const std::shared_ptr<KVInvite>& invite)> setInvite;
        std::function<std::shared_ptr<KVInvite> (juce::Component& row)> getInvite;
        std::function<void (juce::Component& row, const juce::String& name, int width, int height, const juce::Image&)> addButton;
    };
    void setInviteRowFactory (InviteRowFactory);
    /** The owner's rows, or the chat views' own plain rows. */
    const InviteRowFactory& inviteRows();

    /** The notification list of the notifications tab and its number of rows. */
    struct NotificationList
    {
        std::unique_ptr<juce::Component> component;
        std::function<int()> numberOfItems;
    };
    using NotificationListFactory = std::function<NotificationList (juce::Component& owner)>;
    void setNotificationListFactory (NotificationListFactory);
    /** The owner's list, or an empty area that counts the reference-data manager's
        notifications. */
    NotificationList makeNotificationList (juce::Component& owner);

    /** Puts every hook back to its stand-in. */
    void reset();
}
