/*
 * Shows notifications as rows of a tree and turns clicks on them into navigation or into marking
 * them read. update() adds an item for each notification whose listRow is still null, and that
 * back pointer is what prevents a second row. The tree asks an item for its component, which lays
 * out the text, writes its height into the item and has the tree refreshed later if the height
 * changed. Broadcast messages bring in new rows and redraw pictures. On teardown the rows must go
 * while the tree still has its root.
 */
#include "client/comm/KVNotificationsListComponent.h"

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"
#include "client/library/ImageCacher.h"
#include "client/model/KVJson.h"
#include "client/model/UserInfoManager.h"
#include "client/model/UtilsManager.h"
#include "client/net/Web.h"
#include "client/projects/IProjectManager.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/KVTipsManager.h"
#include "platform/KVUtf8.h"

const juce::Colour KVNotificationListItemComponent::NOTIFICATION_TEXT_COLOUR ((juce::uint8) 153, (juce::uint8) 153, (juce::uint8) 153);
const juce::Colour KVNotificationListItemComponent::TIME_TEXT_COLOUR ((juce::uint8) 68, (juce::uint8) 68, (juce::uint8) 68);

namespace
{
    /** The external-link sign: a box with an arrow leaving its top-right corner. */
    juce::Image externalLinkIcon()
    {
        juce::Image image (juce::Image::ARGB, 12, 12, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (153, 153, 153));
        // The outline stays open at the top right, from (6, 2) round to (10, 6); the arrow runs
        // out through that gap to (10.5, 1.5).
        juce::Path box;
        box.startNewSubPath (6.0f, 2.0f);
        box.lineTo (2.0f, 2.0f);
        box.lineTo (2.0f, 10.0f);
        box.lineTo (10.0f, 10.0f);
        box.lineTo (10.0f, 6.0f);
        g.strokePath (box, juce::PathStrokeType (1.2f));
        g.drawArrow ({ 5.0f, 7.0f, 10.5f, 1.5f }, 1.2f, 4.0f, 4.0f);
        return image;
    }

    // Null when the component's look-and-feel is not the application's own, so callers must check
    // the result.
    KVAppLookAndFeel* clientLook (juce::Component& component)
    {
        return dynamic_cast<KVAppLookAndFeel*> (&component.getLookAndFeel());
    }
}

//==============================================================================
KVNotificationsListItem::KVNotificationsListItem (KVNotification* n, const juce::Time& t, bool registerAsTabRow)
    : time (t), notification (n), tabRow (registerAsTabRow)
{
    // The hidden root is built with a null notification and keeps the id 0.
    if (notification != nullptr)
    {
        notificationId = juce::String (notification->getID()).getLargeIntValue();
        if (registerAsTabRow)
            notification->listRow = this;
    }
}

KVNotificationsListItem::~KVNotificationsListItem()
{
    // Deleted with its list while the notification lives on: the notification must not reach
    // back into a deleted row.
    if (notification != nullptr && tabRow && notification->listRow == this)
        notification->listRow = nullptr;
}

juce::String KVNotificationsListItem::whoOf (const KVNotification& n)
{
    // Without the second test, an empty sender would read "You" whenever the user name is empty
    // too.
    if (n.senderName == KVUtf8::text (Api::username()) && n.senderName.isNotEmpty())
        return "You";
    return n.senderName;
}

juce::int64 KVNotificationsListItem::contentId (const KVNotification& n, const juce::String& key)
{
    auto content = n.getContents();
    auto path = juce::StringArray::fromTokens (key, ".", {});
    // Walks through all parts but the last: "project.id" steps into "project" and then reads "id",
    // while "invite_id" takes no step. A missing or non-object step leaves a void value, which
    // ends as 0 below.
    for (int i = 0; i < path.size() - 1; ++i)
        content = content.getProperty (juce::Identifier (path[i]), {});
    if (path.isEmpty() || ! content.isObject())
        return 0;
    return KVJson::largeInteger (content, path[path.size() - 1].toRawUTF8());
}

std::unique_ptr<juce::Component> KVNotificationsListItem::createItemComponent()
{
    if (notification == nullptr)
        return nullptr;

    // The component keeps a reference to this item's rowHeight and a pointer to the item, so it
    // must not be used after the item is deleted.
    auto component = std::make_unique<KVNotificationListItemComponent> (rowHeight, this);

    juce::String link;
    if (notification->projectId.isNotEmpty())
        link = juce::String (URL_GENERAL()) + "/jobs/view/"
             + IProjectManager::cryptProjectId (notification->projectId.getIntValue());
    component->setLinkAddress (link);
    component->setDateTime (time);
    component->setOnline (notification->senderOnline.getIntValue() != 0);
    component->setTexts (whoOf (*notification), notification->action, notification->subject, notification->detail,
                         link.isNotEmpty());
    component->setVisible (true);
    return component;
}

void KVNotificationsListItem::itemClicked (const juce::MouseEvent& e)
{
    if (notification == nullptr)
        return;

    // In a mouse-up event JUCE's modifiers still name the button that was just released.
    if (e.mods.isLeftButtonDown())
    {
        // Relies on the tree being a direct child of the list; under another parent the cast gives
        // null and a left click does nothing.
        if (auto* owner = getOwnerView())
            if (auto* list = dynamic_cast<KVNotificationsListComponent*> (owner->getParentComponent()))
                list->showSenderView (notification);
        return;
    }

    if (e.mods.isRightButtonDown())
    {
        // The manager deletes the notification, whose destructor deletes this row.
        UtilsManager::GetInstance()->markRead (notification);
    }
}

void KVNotificationsListItem::rowHeightChanged()
{
    auto* owner = getOwnerView();
    if (owner == nullptr)
        return;

    // Called from within a row's layout, where refreshing the tree would re-enter it. The lambda
    // holds the tree weakly and not this item, as either may be deleted before the message runs.
    juce::MessageManager::callAsync ([tree = juce::Component::SafePointer<juce::TreeView> (owner)]
    {
        if (tree != nullptr)
            if (auto* r = tree->getRootItem())
                r->treeHasChanged();
    });
}

//==============================================================================
KVNotificationListItemComponent::KVNotificationListItemComponent (juce::int64& height, KVNotificationsListItem* owner)
    : linkIcon (externalLinkIcon()), backgroundColour (KVAppColours::ChatTabContentColour), rowHeight (height), item (owner)
{
    // All three states use the same picture; only the black overlay, 7% under the mouse and 20%
    // when pressed, tells them apart.
    linkButton.setImages (false, false, true,
                          linkIcon, 1.0f, juce::Colours::transparentBlack,
                          linkIcon, 1.0f, juce::Colours::black.withAlpha (0.07f),
                          linkIcon, 1.0f, juce::Colours::black.withAlpha (0.2f));
    linkButton.setSize (linkIcon.getWidth(), linkIcon.getHeight());
    linkButton.addListener (this);
    addChildComponent (linkButton);
    // Must exist before the first resized(), which uses it unchecked.
    layout = std::make_unique<juce::TextLayout>();
}

KVNotificationListItemComponent::~KVNotificationListItemComponent()
{
    linkButton.removeListener (this);
}

juce::Font KVNotificationListItemComponent::plainFont() const
{
    // The look-and-feel is found through the parents, so a component not yet in a tree gets the
    // default one, and the plain 14 point font if that is not the application's. The cast only
    // serves clientLook's parameter.
    if (auto* look = clientLook (const_cast<KVNotificationListItemComponent&> (*this)))
        return look->getFont();
    return juce::Font (14.0f);
}

void KVNotificationListItemComponent::setTexts (const juce::String& who, const juce::String& action, const juce::String& object,
                                                const juce::String& extra, bool showLink)
{
    whoText = who;
    actionText = action;
    objectText = object;
    extraText = extra;

    const auto plain = plainFont();
    // Each non-empty part brings its own trailing space, so an empty one leaves no gap: "You", ""
    // and "Demo" give "You Demo ". The extra text is not part of the sentence; it goes into the
    // date line.
    rowText.clear();
    rowText.append (who, plain.boldened(), KVAppColours::StdTextColour);
    if (who.isNotEmpty())
        rowText.append (" ", plain.boldened(), KVAppColours::StdTextColour);
    rowText.append (action, plain, NOTIFICATION_TEXT_COLOUR);
    if (action.isNotEmpty())
        rowText.append (" ", plain, NOTIFICATION_TEXT_COLOUR);
    rowText.append (object, plain, NOTIFICATION_TEXT_COLOUR);
    if (object.isNotEmpty())
        rowText.append (" ", plain, NOTIFICATION_TEXT_COLOUR);
    rowText.setJustification (juce::Justification::left);
    rowText.setWordWrap (juce::AttributedString::byWord);

    linkButton.setVisible (showLink);
    // New text does not change the bounds, so JUCE would not call this by itself, yet the
    // wrapping, the button's place and the row height depend on the text.
    resized();
    repaint();
}

void KVNotificationListItemComponent::setDateTime (const juce::Time& t)
{
    // Date only: with the time switched off, the flags for seconds and the 24-hour clock have no
    // effect. Nothing is repainted here; createItemComponent calls setTexts() afterwards, which
    // does.
    dateText = t.toString (true, false, true, false);
}

juce::String KVNotificationListItemComponent::getDateLine() const
{
    return extraText.isNotEmpty() ? extraText + " - " + dateText : dateText;
}

int KVNotificationListItemComponent::getContentHeight() const
{
    // Must match paint(): 13 above the text, 5 between, 12 for the date line and 8 below make 38.
    // A text height of 17.6 gives 39 + 16 = 55. Change both together.
    return (int) (layout->getHeight() + 22) + 16;
}

void KVNotificationListItemComponent::resized()
{
    const int w = getWidth();
    const auto font = plainFont();
    // 73 is the text's left edge beside a picture, 63, plus a right margin of 10; the button's 12
    // are kept free even while it is hidden. At a width of 300 the text gets 215. A component not
    // yet sized would give a negative width, hence the minimum of 1.
    layout->createLayout (rowText, (float) juce::jmax (1, w - 73 - linkButton.getWidth()), font.getHeight() * 2.0f);

    // Placed behind the first line even if the text wraps: a line ending at 140 puts the button at
    // 203. Without object text it stays where it was.
    if (objectText.isNotEmpty() && layout->getNumLines() > 0)
        linkButton.setTopLeftPosition ((int) layout->getLine (0).getLineBoundsX().getEnd() + 63, 11);

    const juce::int64 newHeight = getContentHeight();
    // The test ends the cycle of layout and refresh: a change from 82 to 55 refreshes the tree
    // once, and the next layout finds 55 again and stops.
    if (newHeight != rowHeight)
    {
        rowHeight = newHeight;
        if (item != nullptr)
            item->rowHeightChanged();
    }
}

void KVNotificationListItemComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    bool picture = false;
    if (auto* n = item != nullptr ? item->getNotification() : nullptr)
    {
        // The picture as it is now (asked for while there is none): a download in progress is
        // never waited for here; the image cache's "ALL_THUMBNAILS_LOADED" repaints the rows.
        auto image = n->getThumbnail();

        // A sender without a picture, or whose picture failed or was refused, shows the
        // default user picture, as the other views do.
        if (! image.isValid() && n->isThumbnailMissing())
            if (auto* users = IUserDataManager::getManager())
                image = users->getDefaulfUserImage();

        if (image.isValid())
        {
            picture = true;
            if (n->getType() == "new_comment" || n->getType() == "media_item_shared")
            {
                if (auto* look = clientLook (*this))
                    look->paintAvatarOnOff (g, &image, 38, 63, 11, 19, online, true);
            }
            else
            {
                g.drawImage (image.rescaled (38, 38, juce::Graphics::highResamplingQuality),
                             juce::Rectangle<float> (12.0f, 11.0f, 38.0f, 38.0f));
            }
        }
    }

    // Both cases end 10 pixels before the right edge: 63 + (w - 73) and 20 + (w - 30) are each w -
    // 10.
    const int x = picture ? 63 : 20;
    const int width = picture ? getWidth() - 73 : getWidth() - 30;
    layout->draw (g, juce::Rectangle<float> ((float) x, 13.0f, (float) width, layout->getHeight()));

    const juce::Font dateFont (12.0f);
    g.setFont (dateFont);
    g.setColour (TIME_TEXT_COLOUR);
    g.drawText (getDateLine(), x, (int) (13 + layout->getHeight() + 5), width, (int) dateFont.getHeight(),
                juce::Justification::centredLeft, true);
}

void KVNotificationListItemComponent::paintOverChildren (juce::Graphics& g)
{
    g.setColour (KVAppColours::ChatTabRowSeparatorColour);
    g.drawHorizontalLine (getHeight() - 1, 0.0f, (float) getWidth());
}

void KVNotificationListItemComponent::mouseUp (const juce::MouseEvent& e)
{
    // A right click can delete the item during this call, so nothing after it may use the item or
    // this component.
    if (item != nullptr)
        item->itemClicked (e);
}

void KVNotificationListItemComponent::buttonClicked (juce::Button* button)
{
    // The button takes its own mouse events, so opening the page does not also trigger the row's
    // mouseUp().
    if (button == &linkButton && linkAddress.isNotEmpty())
        ProjectManager::openWebPage (linkAddress);
}

//==============================================================================
void KVNotificationTrees::setUp (juce::TreeView& tree, juce::TreeViewItem& root)
{
    // The tree does not own the root; the caller keeps it alive until tearDown().
    tree.setRootItem (&root);
    tree.setRootItemVisible (false);
    tree.setIndentSize (0);
    tree.setOpenCloseButtonsVisible (false);
    // The root is hidden and has no open button, so it has to be opened in code for its rows to
    // show.
    root.setOpen (true);
}

void KVNotificationTrees::listen (juce::ActionListener* listener, bool shouldListen)
{
    // Null if there is no user manager or it is of another class; both branches below allow for
    // that.
    auto* users = dynamic_cast<UserInfoManager*> (IUserDataManager::getManager());
    if (shouldListen)
    {
        IUtilsManager::getManager()->addActionListener (listener);
        if (users != nullptr)
            users->addActionListener (listener);
        ImageCacher::getInstance()->addActionListener (listener);
        return;
    }

    // Unsubscribing must not create a singleton that is already gone, as can happen at shutdown.
    if (auto* images = ImageCacher::getInstanceWithoutCreating())
        images->removeActionListener (listener);
    if (auto* utils = UtilsManager::getInstanceWithoutCreating())
        utils->removeActionListener (listener);
    if (users != nullptr)
        users->removeActionListener (listener);
}

void KVNotificationTrees::tearDown (juce::TreeView& tree, juce::TreeViewItem& root)
{
    // The rows go first: each unhooks itself from its notification (on the message thread,
    // where the notifications are dropped too).
    root.clearSubItems();
    // The caller deletes the root next, while the tree still exists and would keep a dangling
    // pointer.
    tree.setRootItem (nullptr);
}

//==============================================================================
KVNotificationsListComponent::KVNotificationsListComponent()
{
    setName ("notificationsList");
    // Subscribed before the first update(), so a change in between is still heard; the listRow
    // test keeps it from adding a row twice.
    KVNotificationTrees::listen (this, true);

    root = std::make_unique<KVNotificationsListItem> (nullptr, juce::Time(), false);
    KVNotificationTrees::setUp (tree, *root);
    addAndMakeVisible (tree);
    onScreenWatcher = std::make_unique<OnScreenWatcher> (*this, tree);

    update();
}

KVNotificationsListComponent::~KVNotificationsListComponent()
{
    // The timer and the watcher both lead to registerFirstRowTip(), which reads the root, so they
    // stop before the rows and the root go.
    stopTimer();
    onScreenWatcher.reset();
    KVNotificationTrees::listen (this, false);
    KVNotificationTrees::tearDown (tree, *root);
    root.reset();
}

void KVNotificationsListComponent::update()
{
    auto* utils = UtilsManager::getInstance();
    {
        const juce::ScopedLock guard (utils->getNotificationsLock());

        // Inserting at index 0 reverses the order: A, B, C become the rows C, B, A. Rows are not
        // removed here; that happens when their notification is deleted.
        for (auto* n : utils->accessNotifications())
            if (n != nullptr && n->listRow == nullptr)
                root->addSubItem (new KVNotificationsListItem (n, n->time, true), 0);
    }

    // The first rows may arrive while the list is on screen already.
    registerFirstRowTip();
}

void KVNotificationsListComponent::actionListenerCallback (const juce::String& message)
{
    if (message == "Notifications")
    {
        // The count is set even while the list is hidden, but only once the tab has a panel and a
        // valid index.
        if (tabContent != nullptr && tabContent->getTabbedPanelInterface() != nullptr && tabContent->getIndex() >= 0)
            tabContent->getTabbedPanelInterface()->setNumEventsForTab (tabContent->getLayer(), tabContent->getIndex(),
                                                                       (unsigned long) UtilsManager::getInstance()->getNumUnreadNotifications());
        update();
    }
    else if ((message == "USER_DOWNLOADED" || message == "ALL_THUMBNAILS_LOADED") && isVisible())
    {
        root->treeHasChanged();
    }
}

KVNotificationsListComponent::Target KVNotificationsListComponent::targetOf (const juce::String& type)
{
    if (type == "revision_commited" || type == "new_workspace_message" || type == "project_application" || type == "pull_request")
        return { "project", "project_id" };
    if (type == "project_invitation")
        return { "invitation", "invite_id" };
    // This type carries the project as a nested object, so its key has two parts for contentId()
    // to follow.
    if (type == "branch_access_changed")
        return { "project", "project.id" };
    return {};
}

void KVNotificationsListComponent::showSenderView (KVNotification* n)
{
    if (n == nullptr)
        return;

    auto* tab = dynamic_cast<KVLaunchWindowTabContentComponent*> (getParentComponent());
    if (tab == nullptr || tab->getTabbedPanelInterface() == nullptr)
        return;

    const auto target = targetOf (n->getType());
    if (target.kind.isEmpty())
        return;

    const auto id = KVNotificationsListItem::contentId (*n, target.key);
    if (id == 0)
        return;

    // An empty kind has returned above, so what is left here is an invitation.
    if (target.kind == "project")
        tab->getTabbedPanelInterface()->linkProject ((unsigned long long) id);
    else
        tab->getTabbedPanelInterface()->linkInvitation ((unsigned long long) id);
}

void KVNotificationsListComponent::resized()
{
    tree.setBounds (getLocalBounds());
    registerFirstRowTip();
}

void KVNotificationsListComponent::registerFirstRowTip()
{
    // Once for the tips of a run, the first time the list is on screen with a notification:
    // the notifications tip points at the first row, in the coordinates of the launch
    // window's content where the tips' pin lives.
    constexpr const char* tipId = "First notification area";
    // Called from update(), resized(), the watcher and the timer: if a condition is not met yet, a
    // later call tries again.
    if (! tree.isShowing() || tree.getScreenX() == 0 || root == nullptr || root->getNumSubItems() == 0)
        return;

    auto* tips = KVTipsManager::getInstance();
    auto* host = tips->getHost();
    if (host == nullptr || UtilsManager::getInstance()->accessNotifications().isEmpty())
        return;

    // The first row as shown (its component), else where the tree puts it.
    auto* first = root->getSubItem (0);
    juce::Rectangle<int> row;
    if (auto* shown = tree.getItemComponent (first))
        row = host->getLocalArea (shown, shown->getLocalBounds());
    else
        row = host->getLocalArea (&tree, first->getItemPosition (true));

    // An existing anchor is only moved; a new one is added when there was none to move.
    if (! tips->moveAreaAnchor (tipId, row))
        tips->addComponent (new KVTippableComponent (row, tipId));

    // A running timer is left alone, so a burst of layouts does not keep postponing the second
    // placement.
    if (! isTimerRunning())
        startTimer (300);
}

void KVNotificationsListComponent::timerCallback()
{
    stopTimer();
    registerFirstRowTip();
    // The call above has started the timer again, as it was no longer running; without this second
    // stop the anchor would be placed anew every 300 ms for as long as the list is on screen.
    stopTimer();
}
