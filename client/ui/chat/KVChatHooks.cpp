/*
 * Keeps one replaceable function for each window the chat views need, and routes their calls to
 * it. Setting a hook replaces the one before. While a hook is empty, the contact picker, the
 * invitation rows and the notification list come from plain versions built here, and the other
 * calls do nothing or return an empty result. The hooks are plain globals without a lock, and
 * reset() brings back the initial state for calls made after it.
 */
#include "client/ui/chat/KVChatHooks.h"

#include "client/model/IUserDataManager.h"
#include "client/model/IUtilsManager.h"
#include "client/model/records/KVInvite.h"
#include "client/model/records/KVUser.h"
#include "client/ui/kit/KVAppColours.h"

namespace
{
    // Empty until an owner sets them. Calling an empty std::function throws, so each is tested
    // before use.
    KVChatHooks::RecipientPicker recipientPicker;
    KVChatHooks::SideMenuRoom sideMenuRoom;
    KVChatHooks::SideMenuHider sideMenuHider;
    KVChatHooks::ProjectPopup projectPopup;
    KVChatHooks::BrowseCloser browseCloser;
    KVChatHooks::ContactPickerFactory contactPickerFactory;
    KVChatHooks::NotificationListFactory notificationListFactory;

    /** The stand-in contact picker: a caption over one tick box per contact of the user. */
    class PlainContactPicker : public juce::Component
    {
    public:
        // The list is read once, here; contacts added later do not appear in a picker that is
        // already open.
        explicit PlainContactPicker (const juce::String& text)
        {
            caption.setText (text, juce::dontSendNotification);
            caption.setColour (juce::Label::textColourId, KVAppColours::StdTextColour);
            addAndMakeVisible (caption);

            if (auto* users = IUserDataManager::getManager())
            {
                for (auto* contact : users->AccessContactList())
                {
                    // Skipped before either array grows, so that boxes[i] and contacts[i] stay a
                    // pair, which chosen() relies on.
                    if (contact == nullptr)
                        continue;
                    auto* box = boxes.add (new juce::ToggleButton (contact->getDisplayName()));
                    box->setColour (juce::ToggleButton::textColourId, KVAppColours::StdTextColour);
                    // The callback is looked up at the click, not now, because it is set only
                    // after construction, through ContactPicker::onChange.
                    box->onClick = [this] { if (changed) changed(); };
                    contacts.push_back (contact);
                    addAndMakeVisible (box);
                }
            }
        }

        // Reads the tick boxes by index: with the second and third of three ticked, it returns
        // contacts[1] and contacts[2]. The result is empty when none is ticked, and its pointers
        // are not owned by the caller.
        std::vector<KVUser*> chosen() const
        {
            std::vector<KVUser*> users;
            for (int i = 0; i < boxes.size(); ++i)
                if (boxes[i]->getToggleState())
                    users.push_back (contacts[(size_t) i]);
            return users;
        }

        void resized() override
        {
            caption.setBounds (0, 0, getWidth(), 27);
            // Rows are 26 pixels apart, so the boxes start at 30, 56, 82 and so on.
            int y = 30;
            for (auto* box : boxes)
            {
                box->setBounds (4, y, getWidth() - 8, 24);
                y += 26;
            }
        }

        juce::Label caption;
        juce::OwnedArray<juce::ToggleButton> boxes;
        std::vector<KVUser*> contacts;   // the user-data manager's records
        // May stay empty; the boxes test it before calling.
        std::function<void()> changed;
    };

    /** The stand-in invitation row: project, date, the other party and the status, with
        the buttons the list adds. */
    class PlainInviteRow : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override
        {
            g.fillAll (KVAppColours::ChatTabContentColour);
            g.setColour (KVAppColours::ChatTabRowSeparatorColour);
            g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
            // A row that has no invitation yet shows only its background and separator.
            if (invite == nullptr)
                return;

            // The other party is the recipient of a sent invitation and the sender of a received
            // one. It stays empty when there is no manager or the user is not found, and the line
            // then reads just "to" or "from".
            juce::String party;
            if (auto* users = IUserDataManager::getManager())
                if (auto* user = users->AccessUserById (invite->GetIsSent() ? invite->GetRecepientID() : invite->GetSenderID()))
                    party = user->getDisplayName();

            g.setColour (KVAppColours::StdTextColour);
            g.setFont (juce::Font (15.0f, juce::Font::bold));
            g.drawText (invite->getName(), 12, 12, getWidth() / 2, 19, juce::Justification::centredLeft, true);
            g.setFont (juce::Font (14.0f));
            g.setColour (KVAppColours::ChatButtonTextColour);
            g.drawText ((invite->GetIsSent() ? "to " : "from ") + party, 12, 34, getWidth() / 2, 17, juce::Justification::centredLeft, true);
            g.drawText (invite->date.formatted ("%d/%m/%Y"), 12, 54, 120, 17, juce::Justification::centredLeft, true);
        }

        // Places the buttons from right to left, so the one added last is at the right edge. In a
        // row 300 wide with two buttons of 34, the last starts at 254 and the first at 214.
        // Buttons keep the size they were given.
        void resized() override
        {
            int x = getWidth() - 12;
            for (int i = buttons.size(); --i >= 0;)
            {
                auto* b = buttons[i];
                x -= b->getWidth();
                b->setTopLeftPosition (x, (getHeight() - b->getHeight()) / 2);
                x -= 6;
            }
        }

        // Null until setInvite fills the row; the row shares ownership, so the invitation lives at
        // least as long as it is shown.
        std::shared_ptr<KVInvite> invite;
        juce::OwnedArray<juce::ImageButton> buttons;
    };

    // Builds the complete set of row functions. They receive a plain Component and cast it, so a
    // row of another type is left alone, and getInvite returns null for it.
    KVChatHooks::InviteRowFactory plainRows()
    {
        KVChatHooks::InviteRowFactory rows;
        // The new row is handed out as a raw pointer and nothing here keeps it, so the caller has
        // to take ownership.
        rows.create = [] (juce::ListBox&, bool) -> juce::Component* { return new PlainInviteRow(); };
        rows.setInvite = [] (juce::Component& row, const std::shared_ptr<KVInvite>& invite)
        {
            if (auto* plain = dynamic_cast<PlainInviteRow*> (&row))
            {
                plain->invite = invite;
                plain->repaint();
            }
        };
        rows.getInvite = [] (juce::Component& row)
        {
            auto* plain = dynamic_cast<PlainInviteRow*> (&row);
            return plain != nullptr ? plain->invite : std::shared_ptr<KVInvite>();
        };
        rows.addButton = [] (juce::Component& row, const juce::String& name, int width, int height, const juce::Image& image)
        {
            auto* plain = dynamic_cast<PlainInviteRow*> (&row);
            if (plain == nullptr)
                return;
            auto* button = plain->buttons.add (new juce::ImageButton (name));
            button->setImages (false, true, true, image, 0.6f, {}, image, 0.8f, {}, image, 1.0f, {});
            button->setSize (width, height);
            plain->addAndMakeVisible (button);
            // Adding a child does not lay out the row, so this is done by hand, after setSize
            // because the layout uses each button's width.
            plain->resized();
        };
        return rows;
    }

    // A static inside a function is built on first use, so the plain rows are there however early
    // a caller asks, even during static initialisation.
    KVChatHooks::InviteRowFactory& inviteRowFactory()
    {
        static KVChatHooks::InviteRowFactory rows = plainRows();
        return rows;
    }
}

namespace KVChatHooks
{
    void setRecipientPicker (RecipientPicker hook)    { recipientPicker = std::move (hook); }
    // Without a hook the result is the same as a cancelled picker, so callers need no extra case.
    std::optional<std::vector<KVUser*>> pickRecipients()
    {
        return recipientPicker ? recipientPicker() : std::nullopt;
    }

    void setSideMenuRoom (SideMenuRoom hook)           { sideMenuRoom = std::move (hook); }
    void showRoomInSideMenu (const KVConversation& room)
    {
        if (sideMenuRoom)
            sideMenuRoom (room);
    }

    void setSideMenuHider (SideMenuHider hook)         { sideMenuHider = std::move (hook); }
    void hideSideMenu()
    {
        if (sideMenuHider)
            sideMenuHider();
    }

    void setProjectPopup (ProjectPopup hook)           { projectPopup = std::move (hook); }
    juce::Component* openProjectPopup (juce::int64 projectId, juce::Component& view, juce::Rectangle<int> area)
    {
        return projectPopup ? projectPopup (projectId, view, area) : nullptr;
    }

    void setBrowseCloser (BrowseCloser hook)           { browseCloser = std::move (hook); }
    // True says that a hook was called, not what it did; false tells the caller that nobody
    // handled the request.
    bool closeBrowseWorkspace (juce::Component& parent)
    {
        if (! browseCloser)
            return false;
        browseCloser (parent);
        return true;
    }

    void setContactPickerFactory (ContactPickerFactory hook) { contactPickerFactory = std::move (hook); }
    ContactPicker makeContactPicker (int displayMode, const juce::String& caption)
    {
        if (contactPickerFactory)
            return contactPickerFactory (displayMode, caption);

        auto plain = std::make_unique<PlainContactPicker> (caption);
        // The two lambdas keep this raw pointer because the unique_ptr moves into the result
        // below. The move leaves the picker at the same address, but chosen and onChange must not
        // be called once the component is destroyed.
        auto* picker = plain.get();
        ContactPicker made;
        made.chosen = [picker] { return picker->chosen(); };
        made.onChange = [picker] (std::function<void()> f) { picker->changed = std::move (f); };
        made.component = std::move (plain);
        return made;
    }

    // Replaces all four functions together and merges nothing, so the new set should be complete:
    // inviteRows() passes it on without a test or a fallback.
    void setInviteRowFactory (InviteRowFactory rows)   { inviteRowFactory() = std::move (rows); }
    const InviteRowFactory& inviteRows()               { return inviteRowFactory(); }

    void setNotificationListFactory (NotificationListFactory hook) { notificationListFactory = std::move (hook); }
    NotificationList makeNotificationList (juce::Component& owner)
    {
        if (notificationListFactory)
            return notificationListFactory (owner);

        NotificationList list;
        list.component = std::make_unique<juce::Component>();
        // Asks the manager again at every call, so the count follows its list; without a manager
        // it is 0.
        list.numberOfItems = []
        {
            auto* utils = IUtilsManager::getManager();
            return utils != nullptr ? (int) utils->accessNotifications().size() : 0;
        };
        return list;
    }

    void reset()
    {
        recipientPicker = {};
        sideMenuRoom = {};
        sideMenuHider = {};
        projectPopup = {};
        browseCloser = {};
        contactPickerFactory = {};
        notificationListFactory = {};
        // Needs the plain set rather than an empty one, since this factory has no fallback when
        // its functions are called.
        inviteRowFactory() = plainRows();
    }
}
