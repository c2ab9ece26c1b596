/*
 * Shows the notifications popup's list: a tree whose rows stand for notifications or for kept
 * notices, with buttons that appear under the mouse to answer an invitation or pull shared work.
 * The "Notifications" broadcast leads to update(), which refreshes the rows already there and adds
 * the missing ones. Each notification points to its row through popupRow, and that link is how
 * update() tells the two cases apart. A click on a row travels through the item's listeners to the
 * view, which opens the matching page in the launch window.
 */
#include "client/comm/KVBNNotificationsView.h"

#include "client/app/KVMainWindows.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"
#include "client/comm/KVBarsNotificationComponent.h"
#include "client/library/MediaLibManager.h"
#include "client/model/UserInfoManager.h"
#include "client/model/UtilsManager.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVInvite.h"
#include "client/model/records/KVSoftware.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/MediaLibPullTask.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVBuiltInImages.h"
#include "client/ui/projects/PullDialog.h"

//==============================================================================
KVBNNotificationsItem::KVBNNotificationsItem (KVNotification* n, const juce::Time& t)
    : KVNotificationsListItem (n, t, false)
{
    // Lets update() find this row again; without the link it would add a second row for the same
    // notification.
    if (notification != nullptr)
        notification->popupRow = this;
}

KVBNNotificationsItem::~KVBNNotificationsItem()
{
    // Another row may have taken over the link since, and clearing it then would make update() add
    // a duplicate.
    if (notification != nullptr && notification->popupRow == this)
        notification->popupRow = nullptr;
}

KVBNNotificationsItemComponent* KVBNNotificationsItem::getComponent() const
{
    // Null while the item has no row component, so callers must test the result.
    return dynamic_cast<KVBNNotificationsItemComponent*> (component.getComponent());
}

// Called by the tree when it needs the row; the tree owns the returned component and this item
// only remembers it. The height is read after the texts are set, because it is the height of that
// content.
std::unique_ptr<juce::Component> KVBNNotificationsItem::createItemComponent()
{
    auto row = std::make_unique<KVBNNotificationsItemComponent> (rowHeight, this);
    row->setDateTime (time);

    if (notification != nullptr)
    {
        row->setOnline (notification->senderOnline.getIntValue() != 0);
        row->setTexts (whoOf (*notification), notification->action, notification->subject, notification->detail, false);
        row->setVisible (true);
    }

    rowHeight = row->getContentHeight();
    component = row.get();
    return row;
}

void KVBNNotificationsItem::itemClicked (const juce::MouseEvent& e)
{
    // Counts down, so a listener that removes itself during the call does not make another one be
    // skipped.
    for (int i = listeners.size(); --i >= 0;)
        listeners.getUnchecked (i)->notificationsItemClicked (this, e);
}

void KVBNNotificationsItem::updateView()
{
    // An item without a component has nothing to refresh; createItemComponent() sets the current
    // age when the row is made.
    if (auto* row = getComponent())
    {
        row->setDateTime (time);
        row->updateThumbnail();
        row->repaint();
    }
}

//==============================================================================
KVBNKeptNoticeItem::KVBNKeptNoticeItem (const KVKeptNotices::Notice& notice)
    : KVBNNotificationsItem (nullptr, notice.time), number (notice.number), title (notice.title), text (notice.text)
{
}

// The base class gets no notification here and leaves the texts unset and the row hidden, so both
// are done now and the height is measured again.
std::unique_ptr<juce::Component> KVBNKeptNoticeItem::createItemComponent()
{
    auto row = KVBNNotificationsItem::createItemComponent();
    if (auto* shown = dynamic_cast<KVBNNotificationsItemComponent*> (row.get()))
    {
        shown->setTexts (title, text, {}, {}, false);
        shown->setVisible (true);
        rowHeight = shown->getContentHeight();
    }
    return row;
}

//==============================================================================
KVBNNotificationsItemComponent::KVBNNotificationsItemComponent (juce::int64& height, KVBNNotificationsItem* owner)
    : KVNotificationListItemComponent (height, owner),
      pullButton ({}, "Pull", juce::Colours::transparentBlack),
      bnItem (owner)
{
    backgroundColour = juce::Colours::white;

    acceptButton.setButtonText ("Accept");
    acceptButton.setColour (juce::TextButton::buttonColourId, juce::Colour (68, 180, 227));
    acceptButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    declineButton.setButtonText ("Decline");
    declineButton.setColour (juce::TextButton::buttonColourId, juce::Colour (218, 218, 218));
    declineButton.setColour (juce::TextButton::textColourOffId, juce::Colour (117, 117, 117));
    pullButton.setName ("pullButton");
    pullButton.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    // The look is a member of this component, so the destructor has to detach it from the button.
    pullButton.setLookAndFeel (&pullLook);

    // Added hidden; showButtons() reveals them. Listening to each child brings its enter and exit
    // events to this row, which mouseExit() needs to tell leaving the row from moving within it.
    for (auto* child : std::initializer_list<juce::Component*> { &panel, &acceptButton, &declineButton, &pullButton })
    {
        addChildComponent (child);
        child->addMouseListener (this, false);
    }
    for (auto* button : std::initializer_list<juce::Button*> { &acceptButton, &declineButton, &pullButton })
        button->addListener (this);

    updateThumbnail();

    // The root item and kept notices have no notification, so their button mode is left as it was.
    if (auto* n = owner != nullptr ? owner->getNotification() : nullptr)
        buttonMode = modeOf (n->getType());
}

KVBNNotificationsItemComponent::~KVBNNotificationsItemComponent()
{
    // JUCE requires that a look-and-feel is no longer in use when it is destroyed.
    pullButton.setLookAndFeel (nullptr);
    for (auto* button : std::initializer_list<juce::Button*> { &acceptButton, &declineButton, &pullButton })
        button->removeListener (this);
}

// Each type that gets buttons here needs its handling in answerInvitation() or pullNotification()
// too.
KVBNNotificationsItemComponent::ButtonMode KVBNNotificationsItemComponent::modeOf (const juce::String& type)
{
    if (type == "project_invitation" || type == "project_application")
        return acceptDecline;
    if (type == "revision_commited" || type == "media_item_shared")
        return pull;
    return noButtons;
}

void KVBNNotificationsItemComponent::setDateTime (const juce::Time& t)
{
    // The text is fixed at the time of the call and does not age by itself; updateView() calls
    // this again. No elapsed time reads "0 minutes ago".
    const auto elapsed = juce::Time::getCurrentTime() - t;
    dateText = elapsed.getDescription ("0 minutes") + " ago";
}

void KVBNNotificationsItemComponent::resized()
{
    KVNotificationListItemComponent::resized();

    // The buttons take the right two thirds of the panel. In a row 300 wide, pull mode gives a
    // panel at 160 and a button from 212 to 295. Otherwise the panel starts at 150, with Accept
    // from 205 to 247 and Decline from 252 to 294.
    const int pw = buttonMode == pull ? 140 : getWidth() / 2;
    panel.setBounds (getWidth() - pw, 0, pw, getHeight());

    const int px = panel.getX();
    const int e = pw * 2 / 3;
    const int x0 = px + pw - e;
    const int bw = (int) (e * 0.5 - 7.5);
    const int y = panel.getY() + (panel.getHeight() - 32) / 2;
    acceptButton.setBounds (x0 + 5, y, bw, 32);
    declineButton.setBounds ((int) (x0 + e * 0.5 + 2.5), y, bw, 32);
    pullButton.setBounds (x0 + 5, y, e - 10, 32);
}

void KVBNNotificationsItemComponent::showButtons()
{
    if (panel.isVisible())
        return;

    // The panel also appears for rows without buttons; its visibility is what showButtons() and
    // mouseExit() take as the hover state.
    panel.setVisible (true);
    if (buttonMode == pull)
    {
        pullButton.setVisible (true);
        acceptButton.setVisible (false);
        declineButton.setVisible (false);
    }
    else if (buttonMode == acceptDecline)
    {
        acceptButton.setVisible (true);
        declineButton.setVisible (true);
        pullButton.setVisible (false);
    }
}

void KVBNNotificationsItemComponent::mouseEnter (const juce::MouseEvent&)
{
    showButtons();
}

void KVBNNotificationsItemComponent::mouseExit (const juce::MouseEvent& e)
{
    // Moving onto the panel or a button still counts as over the row.
    if (e.eventComponent != this && getLocalBounds().contains (e.getEventRelativeTo (this).getPosition()))
        return;
    // The row itself also gets an exit when the mouse moves onto a child lying over it. The
    // position is then still inside, and hiding the buttons would take them away from under the
    // mouse.
    if (e.eventComponent == this && getLocalBounds().contains (e.getPosition()))
        return;

    if (panel.isVisible())
    {
        panel.setVisible (false);
        acceptButton.setVisible (false);
        declineButton.setVisible (false);
        pullButton.setVisible (false);
    }
}

void KVBNNotificationsItemComponent::buttonClicked (juce::Button* button)
{
    // One handler serves both answers, and the button pressed tells which. Buttons that are not
    // this class's own go to the base class.
    if (button == &acceptButton || button == &declineButton)
        answerInvitation (button == &acceptButton);
    else if (button == &pullButton)
        pullNotification();
    else
        KVNotificationListItemComponent::buttonClicked (button);
}

void KVBNNotificationsItemComponent::answerInvitation (bool accept)
{
    auto* n = bnItem != nullptr ? bnItem->getNotification() : nullptr;

    IProjectManager::InvitePtr invite;
    if (n != nullptr)
    {
        const auto inviteId = KVNotificationsListItem::contentId (*n, "invite_id");
        // Ids start at 1, so a smaller value means that the notification names no invite and the
        // search is skipped.
        if (inviteId >= 1)
            for (auto& candidate : IProjectManager::GetManager()->accessInvites())
                if (candidate != nullptr && candidate->GetID() == inviteId)
                {
                    invite = candidate;
                    break;
                }
    }

    // The panel is showing when one of its buttons is clicked, so this hides it. It happens before
    // the invite is checked, so the buttons go away in the error case too.
    panel.setVisible (! panel.isVisible());
    acceptButton.setVisible (panel.isVisible());
    declineButton.setVisible (panel.isVisible());

    if (invite == nullptr)
    {
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Error!", "Invalid invite in notification");
        return;
    }

    if (accept)
        IProjectManager::GetManager()->acceptInvite (invite);
    else
        IProjectManager::GetManager()->rejectInvite (invite);
}

// A committed revision is pulled straight into the path the database holds for it, or through the
// dialog when there is none. A shared item is looked up in the library and downloaded; one that is
// not found there is passed over silently.
void KVBNNotificationsItemComponent::pullNotification()
{
    auto* n = bnItem != nullptr ? bnItem->getNotification() : nullptr;
    if (n == nullptr)
        return;

    if (n->getType() == "revision_commited")
    {
        auto revision = IProjectManager::GetManager()->getRevisionByIdAndBranchID (
            KVNotificationsListItem::contentId (*n, "revision_id"), KVNotificationsListItem::contentId (*n, "branch_id"), 0);

        // Stays empty without a user database connection, which leads to the dialog just as an
        // unknown revision does.
        juce::String tracked;
        if (auto* connection = userDatabaseConnection())
            tracked = DBWrapper (connection).getExistingPathForRevision (revision);

        if (tracked.isNotEmpty())
            new ProjectPushPullTask (revision, tracked, false, false, nullptr, -1);   // frees itself when it ends
        else
            PullDialog::show (revision, false, nullptr);
    }
    else if (n->getType() == "media_item_shared")
    {
        const auto id = (int) KVNotificationsListItem::contentId (*n, "id");
        if (auto* item = MediaLibManager::getInstance()->getFileByID (id, -223, ""))
        {
            juce::Array<KVMediaLibFile*> selection { item };
            new MediaLibPullTask (selection, false, -1);   // frees itself when it ends
        }
    }
}

// Gives the Pull button the picture and colour of the program the revision was made with, else a
// grey button with the task icon. It runs at construction and again from updateView(), so a row
// made before the programs were loaded can still get its picture.
void KVBNNotificationsItemComponent::updateThumbnail()
{
    auto* n = bnItem != nullptr ? bnItem->getNotification() : nullptr;
    juce::int64 revisionId = 0, branchId = 0;
    if (n != nullptr)
    {
        revisionId = KVNotificationsListItem::contentId (*n, "revision_id");
        branchId = KVNotificationsListItem::contentId (*n, "branch_id");
    }

    juce::Image thumbnail;
    // Until the programs are loaded, and for notifications that name no revision, the lookup is
    // skipped and the fallback is used.
    if (revisionId > 0 && softwares_loaded.load())
    {
        // Only a known revision can name its program; asking costs nothing for the others.
        if (auto* projects = IProjectManager::GetManagerIfExists())
        {
            const auto revision = projects->getRevisionByIdAndBranchID (revisionId, branchId, 0);
            if (revision.getID() > 0)
            {
                auto& software = KVSoftware::getSoftwareById (revision.getSoftwareID());
                if (software.GetId() > 0)
                    thumbnail = software.getThumbnail();
            }
        }
    }

    if (thumbnail.isValid())
    {
        pullButton.setImage (thumbnail.rescaled (20, 20, juce::Graphics::highResamplingQuality));
        // The colour is one pixel near the corner of the unscaled picture, so the button's
        // background goes with its image.
        pullButton.setButtonColour (thumbnail.getPixelAt (4, 4));
    }
    else
    {
        pullButton.setImage (KVBuiltInImages::taskIcon().rescaled (20, 20, juce::Graphics::highResamplingQuality));
        pullButton.setButtonColour (juce::Colour (150, 150, 150));
    }
}

//==============================================================================
KVBNNotificationsView::KVBNNotificationsView()
{
    notificationsLabel.setFont (juce::Font (12.0f));
    notificationsLabel.setColour (juce::Label::textColourId, KVAppColours::FramesCommentLabelTextColour);
    numUnreadLabel.setFont (juce::Font (11.0f));
    numUnreadLabel.setColour (juce::Label::textColourId, KVAppColours::FramesCommentLabelTextColour);
    numUnreadLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (notificationsLabel);
    addAndMakeVisible (numUnreadLabel);

    // The root carries no notification; it only holds the rows, which are its sub-items.
    root = std::make_unique<KVBNNotificationsItem> (nullptr, juce::Time());
    root->addListener (this);
    KVNotificationTrees::setUp (tree, *root);
    addAndMakeVisible (tree);

    KVNotificationTrees::listen (this, true);
    update();
}

KVBNNotificationsView::~KVBNNotificationsView()
{
    // Unsubscribing first keeps a broadcast from calling update() during the teardown. tearDown()
    // still needs the root, so the root is deleted last; that deletes its rows, whose destructors
    // clear the popupRow links.
    KVNotificationTrees::listen (this, false);
    KVNotificationTrees::tearDown (tree, *root);
    root.reset();
}

void KVBNNotificationsView::update()
{
    auto* utils = UtilsManager::getInstance();
    int count = 0;
    {
        // Held for the whole walk, as the list and its notifications must not change while rows
        // are tied to them.
        const juce::ScopedLock guard (utils->getNotificationsLock());
        for (auto* n : utils->accessNotifications())
        {
            if (n == nullptr)
                continue;
            ++count;

            if (auto* row = dynamic_cast<KVBNNotificationsItem*> (n->popupRow))
            {
                row->updateView();
                continue;
            }

            auto* row = new KVBNNotificationsItem (n, n->time);
            row->addListener (this);
            // Inserting at 0 puts each new row on top: notifications listed as A, B, C appear as
            // C, B, A.
            root->addSubItem (row, 0);
        }
    }

    updateKeptRows();

    numUnreadLabel.setText (juce::String (count) + " unread", juce::dontSendNotification);
    // Called directly because the count's width depends on its new text, even when the view keeps
    // its size.
    resized();

    // New rows change the total height, so the popup is told to fit itself again.
    if (auto* popup = dynamic_cast<KVBarsNotificationComponent*> (getParentComponent()))
        popup->updateBounds();
}

void KVBNNotificationsView::updateKeptRows()
{
    // The notices are reached through the popup. During construction the view has no parent yet,
    // so these rows first appear with a later update().
    auto* popup = dynamic_cast<KVBarsNotificationComponent*> (getParentComponent());
    if (popup == nullptr)
        return;

    // The rows shown already tell their age anew, as the notifications' rows do.
    for (auto* row : keptRows)
        row->updateView();

    for (const auto& notice : popup->getOwner().getKeptNotices().getNotices())
    {
        // Skips notices that already have a row. With 7 shown last, the numbers 6, 7, 8 add only
        // 8. This relies on the notices coming in rising order, since a lower number after a
        // higher one would be skipped.
        if (notice.number <= lastKeptNumber)
            continue;

        lastKeptNumber = notice.number;
        auto* row = new KVBNKeptNoticeItem (notice);
        row->addListener (this);
        root->addSubItem (row, 0);
        keptRows.add (row);
    }

    // As many rows as notices are kept; the oldest go first.
    while ((size_t) keptRows.size() > KVKeptNotices::maxKept)
    {
        // Taken out of keptRows before the tree deletes it, so the refresh loop above never meets
        // a deleted row. New rows are appended, so index 0 is the oldest.
        auto* oldest = keptRows.removeAndReturn (0);
        for (int i = root->getNumSubItems(); --i >= 0;)
            if (root->getSubItem (i) == oldest)
                root->removeSubItem (i, true);
    }
}

int KVBNNotificationsView::getNumItems() const
{
    return root->getNumSubItems();
}

int KVBNNotificationsView::getTotalHeightOfAllItems() const
{
    // Counts the rows only; the 32-pixel header laid out in resized() is not included.
    int total = 0;
    for (int i = 0; i < root->getNumSubItems(); ++i)
        total += root->getSubItem (i)->getItemHeight();
    return total;
}

void KVBNNotificationsView::actionListenerCallback (const juce::String& message)
{
    // This updates the list even while the view is hidden. The other two messages only have the
    // tree look at its rows again, and only when the view is visible.
    if (message == "Notifications")
        update();
    else if ((message == "USER_DOWNLOADED" || message == "ALL_THUMBNAILS_LOADED") && isVisible())
        root->treeHasChanged();
}

void KVBNNotificationsView::notificationsItemClicked (KVBNNotificationsItem* item, const juce::MouseEvent&)
{
    // Happens for every click. A kept notice has no notification, so for it the launch window
    // opens and no page is chosen.
    KVMainWindows::setLaunchWindowVisibleWithDock (true);

    if (auto* popup = findParentComponentOfClass<KVBarsNotificationComponent>())
        if (auto* tabs = popup->getOwner().getTabsInterface(); tabs != nullptr && item != nullptr)
            showNotificationsSenderView (item->getNotification(), tabs);
}

// Each type keeps the id of its target under its own key in the content. An id of 0 means that it
// is absent; then, as for a type not listed here, the current page stays.
void KVBNNotificationsView::showNotificationsSenderView (KVNotification* n, KVLaunchWindowTabbedPanelInterface* panel)
{
    if (n == nullptr || panel == nullptr)
        return;

    const auto type = n->getType();
    if (type == "revision_commited" || type == "new_workspace_message")
    {
        // The room id is either the value itself or an object with an "id" inside, so the nested
        // key is tried when the plain one gives 0.
        auto room = KVNotificationsListItem::contentId (*n, "room_id");
        if (room == 0)
            room = KVNotificationsListItem::contentId (*n, "room_id.id");
        if (room != 0)
            panel->linkWorkspace ((unsigned long long) room);
    }
    else if (type == "project_application" || type == "pull_request")
    {
        if (const auto id = KVNotificationsListItem::contentId (*n, "project_id"); id != 0)
            panel->linkProject ((unsigned long long) id);
    }
    else if (type == "project_invitation")
    {
        if (const auto id = KVNotificationsListItem::contentId (*n, "invite_id"); id != 0)
            panel->linkInvitation ((unsigned long long) id);
    }
    else if (type == "branch_access_changed")
    {
        if (const auto id = KVNotificationsListItem::contentId (*n, "project.id"); id != 0)
            panel->linkProject ((unsigned long long) id);
    }
}

void KVBNNotificationsView::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (235, 235, 235));
    // Row 31 is the last pixel row of the 32-pixel header, just above the tree.
    g.drawHorizontalLine (31, 0.0f, (float) getWidth());
}

void KVBNNotificationsView::resized()
{
    // The factor leaves spare room around the text: 50 pixels of text get a label of 65. In a view
    // 300 wide it starts at 229, and the title gets the 223 pixels from 6 up to it.
    const int countWidth = (int) (numUnreadLabel.getFont().getStringWidthFloat (numUnreadLabel.getText()) * 1.3f);
    numUnreadLabel.setBounds (getWidth() - 6 - countWidth, 0, countWidth, 32);
    notificationsLabel.setBounds (6, 0, juce::jmax (0, numUnreadLabel.getX() - 6), 32);
    tree.setBounds (0, 32, getWidth(), juce::jmax (0, getHeight() - 32));
}
