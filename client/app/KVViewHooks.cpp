/*
 * Fills the callback slots of the chat and project views with lambdas and functions that build or
 * reach concrete windows, so those views need not know the classes behind them. install() sets the
 * slots and remove() empties or resets them. The component factories hand over ownership of a new
 * component together with functions that query it through a plain pointer. Arguments arrive as
 * general components and are cast to the type needed; where a cast that is checked here fails, the
 * hook does nothing or returns null.
 */
#include "client/app/KVViewHooks.h"

#include "client/app/KVLaunchWindow.h"
#include "client/app/KVLWMenuForMessagesComponent.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/KVMainWindows.h"
#include "client/app/contacts/KVContactsCollectionComponent.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/app/projectinfo/KVProjectInfoPopupContentComponent.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/comm/KVNotificationsListComponent.h"
#include "client/model/IUserDataManager.h"
#include "client/ui/chat/KVChatHooks.h"
#include "client/ui/chat/invites/KVITListBoxes.h"
#include "client/ui/chat/invites/KVInviteSendDialog.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/dialogs/KVAddScanDirDialog.h"
#include "client/ui/projects/KVProjectViewHooks.h"
#include "client/ui/projects/wizards/KVNSPAddRecipientsDialog.h"
#include "client/ui/projects/tree/KVSentReceivedRowComponent.h"

namespace
{
    /** The contact picker of the invitation form: the user's contacts as tiles or a tree. */
    class ContactPickerView : public juce::Component,
                              private KVContactsCollectionInfo::CListener
    {
    public:
        // The contact list is filled before the collection is made, because the collection
        // receives the address of this vector and not a copy. Without a user data manager the
        // vector stays empty and the picker has nobody to show.
        ContactPickerView (int displayMode, const juce::String& caption)
        {
            if (auto* users = IUserDataManager::getManager())
                contacts = users->AccessContactList();

            // A display mode other than Tree, unknown numbers included, falls back to the grid.
            const auto mode = displayMode == KVContactsCollectionInfo::Tree ? KVContactsCollectionInfo::Tree
                                                                            : KVContactsCollectionInfo::Grid;
            collection = std::make_unique<KVContactsCollectionComponent> (mode, caption, &contacts);
            collection->AddListener (this);
            addAndMakeVisible (*collection);
        }

        void resized() override                    { collection->setBounds (getLocalBounds()); }
        std::vector<KVUser*> chosen() const        { return collection->getChosenContacts(); }

        std::function<void()> changed;

    private:
        // Passes a change of the selection on to whoever set the callback. The picker is built
        // before its callback can be set, so an empty one is normal here.
        void UserSelectedChanged() override
        {
            if (changed)
                changed();
        }

        std::vector<KVUser*> contacts;   // the collection shows these; it goes first
        std::unique_ptr<KVContactsCollectionComponent> collection;
    };

    /** The invitation lists' rows: the project browser's invitation row, which answers the
        server itself and takes its record out of (or back into) the chat views' list. */
    KVChatHooks::InviteRowFactory invitationRows()
    {
        // The list boxes hold their rows as plain components, so each function below casts the row
        // back to its real class. A row of another class is left alone, and its invitation reads
        // as null.
        KVChatHooks::InviteRowFactory rows;
        rows.create = [] (juce::ListBox& owner, bool received) -> juce::Component*
        {
            return new KVSentReceivedRowComponent (&owner, KVSentReceivedRowComponent::Horizontal, received);
        };
        rows.setInvite = [] (juce::Component& row, const std::shared_ptr<KVInvite>& invite)
        {
            if (auto* r = dynamic_cast<KVSentReceivedRowComponent*> (&row))
                r->setInvite (invite);
        };
        rows.getInvite = [] (juce::Component& row)
        {
            auto* r = dynamic_cast<KVSentReceivedRowComponent*> (&row);
            return r != nullptr ? r->getInviteRecord() : std::shared_ptr<KVInvite>();
        };
        rows.addButton = [] (juce::Component& row, const juce::String& name, int width, int height, const juce::Image& image)
        {
            if (auto* r = dynamic_cast<KVSentReceivedRowComponent*> (&row))
                r->addButton (name, width, height, image);
        };
        return rows;
    }

    // Called by a row through the list hooks, with the list box that owns it. The content is
    // updated after the removal because a list box does not notice by itself that its number of
    // rows has changed.
    void takeOutOfList (juce::ListBox& list, const KVSentReceivedRowComponent::InvitePtr& invite)
    {
        if (auto* invitations = dynamic_cast<ListBoxAndModelInterface*> (&list))
        {
            invitations->removeInvite (invite.get());
            invitations->updateContent();
        }
    }

    void putBackIntoList (juce::ListBox& list, const KVSentReceivedRowComponent::InvitePtr& invite)
    {
        if (auto* invitations = dynamic_cast<ListBoxAndModelInterface*> (&list))
        {
            // This is a copy of the rows, so the change takes effect only through setRows() below.
            // The search compares shared pointers, that is, the same record and not equal
            // contents; an invitation still in the list is therefore not added twice. One that was
            // taken out comes back at the end, not at its former place.
            auto rows = invitations->getRows();
            if (std::find (rows.begin(), rows.end(), invite) == rows.end())
                rows.push_back (invite);
            invitations->setRows (std::move (rows));
            invitations->updateContent();
        }
    }

    // Looks the header up anew at each call and keeps no pointer to it. The result is null when
    // there is no launch window, when the window is of another class or when it has no interface
    // yet, so callers must check it.
    KVLaunchWindowHeaderBar* headerBar()
    {
        if (auto* window = dynamic_cast<KVLaunchWindow*> (KVMainWindows::launchWindow()))
            if (auto* face = window->getInterface())
                return face->getHeaderBar();
        return nullptr;
    }
}

void KVViewHooks::install()
{
    KVChatHooks::setNotificationListFactory ([] (juce::Component& owner)
    {
        auto list = std::make_unique<KVNotificationsListComponent>();
        // An owner of another class makes this cast null, and the list is then given a null tab.
        list->setTabContent (dynamic_cast<KVLaunchWindowTabContentComponent*> (&owner));
        // The plain pointer is taken before the list is moved into the result. Moving the
        // unique_ptr leaves the component where it is, so the row count function works for as long
        // as the receiver keeps the component alive, and must not be called after that.
        auto* shown = list.get();
        return KVChatHooks::NotificationList { std::move (list), [shown] { return shown->getNumRows(); } };
    });

    KVChatHooks::setSideMenuRoom ([] (const KVConversation& room) { KVLWMenuForMessagesComponent::getInstance()->addButton (room); });
    KVChatHooks::setSideMenuHider ([]
    {
        // Hiding must not create the menu just to hide it, whereas adding a room above does create
        // it when needed.
        if (auto* menu = KVLWMenuForMessagesComponent::getInstanceWithoutCreating())
            menu->hide();
    });

    KVChatHooks::setContactPickerFactory ([] (int displayMode, const juce::String& caption)
    {
        auto view = std::make_unique<ContactPickerView> (displayMode, caption);
        auto* shown = view.get();
        // Both functions reach the view through the plain pointer and are valid only while the
        // receiver keeps the view. The second one replaces the callback set before it, so there is
        // one listener at a time.
        return KVChatHooks::ContactPicker { std::move (view),
                                            [shown] { return shown->chosen(); },
                                            [shown] (std::function<void()> changed) { shown->changed = std::move (changed); } };
    });

    KVChatHooks::setProjectPopup ([] (juce::int64 projectId, juce::Component& view, juce::Rectangle<int> area) -> juce::Component*
    {
        if (auto* workspace = dynamic_cast<KVChatTabWorkspaceView*> (&view))
            return KVProjectInfoPopupContentComponent::open (projectId, *workspace, area);
        return nullptr;
    });

    KVNSPAddRecipientsDialog::setContactPickerFactory ([] (const juce::String& caption, const std::vector<KVUser*>* users)
    {
        // The caller's vector is passed straight on, with no copy held here as the invitation
        // form's picker has.
        auto collection = std::make_unique<KVContactsCollectionComponent> (KVContactsCollectionInfo::Grid, caption, users);
        auto* shown = collection.get();
        return KVNSPAddRecipientsDialog::ContactPicker { std::move (collection), [shown] { return shown->getChosenContacts(); } };
    });
    KVChatHooks::setRecipientPicker ([] { return KVNSPAddRecipientsDialog::pick (nullptr); });

    KVChatHooks::setInviteRowFactory (invitationRows());
    KVSentReceivedRowComponent::setListHooks (takeOutOfList, putBackIntoList);

    KVProjectViewHooks::setScanFolderDialogRunner ([] { KVAddScanDirDialog::show(); });

    KVProjectViewHooks::setInviteDialogRunner ([] (const juce::String& projectName)
    {
        // The dialog lives on the stack: the call returns only when the modal loop ends, and the
        // dialog is destroyed then. The project is set before the loop starts, since nothing after
        // that line runs while the dialog is open.
        KVInviteSendDialog dialog;
        dialog.setActiveProject (projectName);
        dialog.runModalLoop();
    });

    // The count may be reported from any thread, but components may be touched on the message
    // thread only. There it is applied at once; from elsewhere it is posted. The lambda holds the
    // count by value and looks for the header when it runs, so a posted count is dropped if the
    // header has gone by then.
    KVProjectViewHooks::setProjectCountReporter ([] (long count)
    {
        const auto apply = [count]
        {
            if (auto* header = headerBar())
                header->getProjectsComponent()->setNumProjects (count);
        };

        if (juce::MessageManager::existsAndIsCurrentThread())
            apply();
        else
            juce::MessageManager::callAsync (apply);
    });
}

// The reset covers the chat hooks alone. Each hook that install() sets on another class is emptied
// by a line of its own, so a new one there needs its line here too.
void KVViewHooks::remove()
{
    KVChatHooks::reset();   // every chat hook back to its stand-in
    KVSentReceivedRowComponent::setListHooks ({}, {});
    KVNSPAddRecipientsDialog::setContactPickerFactory ({});
    KVProjectViewHooks::setScanFolderDialogRunner ({});
    KVProjectViewHooks::setInviteDialogRunner ({});
    KVProjectViewHooks::setProjectCountReporter ({});
}
