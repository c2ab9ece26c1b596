/*
 * Presents one chat message as a tree row, with its text bubble, author, time and attachments that
 * can be downloaded, pulled or played. The row object keeps the lasting state: message, author,
 * text layout, height and one record per attachment with its running task and progress. Its
 * component draws that state and puts raw pointers to its buttons and indicators into the records,
 * then clears them when it is destroyed, so the row's code must accept null widgets. Clicks go
 * from the component to the row, which starts a task; taskErased and pullCompleted later restore
 * the buttons. Height calculation, painting and hit testing share the same pixel constants and
 * must be changed together.
 */
#include "client/ui/chat/messages/ChatTreeViewItem.h"

#include "client/comm/ChatAttachment.h"
#include "client/comm/ChatManager.h"
#include "client/library/AudioPlayManager.h"
#include "common/preview/KVPrelistenEntity.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "client/ui/chat/KVChatDownloads.h"
#include "client/ui/chat/KVChatImages.h"
#include "client/ui/chat/messages/KVChatLoadingIndicator.h"
#include "client/ui/chat/KVChatButtons.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVAppLookAndFeel.h"
#include "client/ui/kit/buttons/KVIconedTextButton.h"
#include "client/ui/projects/PullDialog.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "platform/KVBroadcastBus.h"
#include "platform/KVUtf8.h"

namespace
{
    const juce::Colour ownBubble (68, 180, 227);
    const juce::Colour otherText (146, 146, 146);

    juce::Font lookFont (KVChatRowHost* view)
    {
        if (view != nullptr)
            if (auto* look = dynamic_cast<KVAppLookAndFeel*> (&view->getRowHostComponent().getLookAndFeel()))
                return look->getFont();
        return juce::Font (15.0f);
    }

    // Own messages start far to the right, known authors leave room for the avatar, and rows
    // without a known author start near the edge. Since own is set only together with an author,
    // the order of the tests is enough.
    int leftEdge (const ChatTreeViewItem& row)
    {
        return row.own ? 152 : (row.author != nullptr ? 65 : 20);
    }

    // With leftEdge this gives own rows and rows of known authors the same bubble width: at a row
    // width of 600, 600 - 152 - 9 and 600 - 65 - 96 are both 439.
    int rightMargin (const ChatTreeViewItem& row)
    {
        return row.own ? 9 : 96;
    }
}

KVChatItemAttachmentFile::KVChatItemAttachmentFile()
    : thumbnailSpinner (new LoadingAnimating())
{
    thumbnailSpinner->setVisible (true);
}

//==============================================================================
ChatTreeViewItem::ChatTreeViewItem (KVChatRowHost* owner, const KVMessage& m, KVConversation* conversation, bool withDate)
    : view (owner), message (m), room (conversation), dateHeader (withDate)
{
    const auto attachments = message.GetAttachments();
    hasAttachments = ! attachments.empty();

    bool mustListen = false;
    auto* chat = ChatManager::getInstance();
    // The records get their final size before any task or widget is tied to them; nothing later in
    // this file adds or removes entries.
    records.resize (attachments.size());
    for (size_t i = 0; i < attachments.size(); ++i)
    {
        auto& record = records[i];
        record.owner = this;
        record.number = (int) i + 1;
        record.displayed = chat->getChatAttachment (attachments[i]);
        mustListen = mustListen || record.displayed->isLoading();

        // Revision id 0 marks a plain file that is downloaded; others are pulled as project
        // revisions. If a download of this file is already running, for example after the
        // conversation was rebuilt, the new row attaches itself to that task.
        if (attachments[i].getRevisionId() == 0)
        {
            if (auto* task = chat->findTask (attachments[i].getId()))
            {
                record.downloadTask = task;
                task->addHandler (this);
                mustListen = true;
            }
        }
    }
    // Broadcasts matter only while a picture is loading or a download runs, so other rows do not
    // register at all.
    if (mustListen)
        listen();

    if (room != nullptr)
    {
        for (const auto& participant : room->GetParticipants())
        {
            // The message names a participant, and the participant names the user. If no
            // participant matches or the user is unknown, author stays null and the row is drawn
            // as one without a known author.
            if (participant.GetId() != message.GetParticipantId())
                continue;
            auto* users = IUserDataManager::getManager();
            author = users != nullptr ? users->AccessUserById (participant.GetUserId()) : nullptr;
            auto* self = users != nullptr ? users->GetSelf() : nullptr;
            own = author != nullptr && self != nullptr && author->GetId() == self->GetId();
            break;
        }
    }

    // Must come last, because the height depends on author, own and the attachments found above.
    rescaleItemHeight();
}

ChatTreeViewItem::~ChatTreeViewItem()
{
    stopListening();
    if (component != nullptr)
        component = nullptr;   // the tree deletes it; it no longer reaches this row
    // Running downloads outlive the row, so it takes itself off their handler lists before it
    // goes.
    for (auto& record : records)
        if (record.downloadTask != nullptr)
            record.downloadTask->eraseHandler (this);
}

// The flag makes repeated calls harmless: the row is registered at most once, and stopListening
// deregisters only what was registered.
void ChatTreeViewItem::listen()
{
    if (! listening)
        KVBroadcastBus::getInstance().registerBroadcastListener (this);
    listening = true;
}

void ChatTreeViewItem::stopListening()
{
    if (listening)
        KVBroadcastBus::getInstance().deregisterBroadcastListener (this);
    listening = false;
}

int ChatTreeViewItem::getItemWidth() const
{
    return view != nullptr ? view->getRowHostComponent().getWidth() - 5 : 0;
}

void ChatTreeViewItem::rescaleLayout()
{
    juce::AttributedString text;
    text.append (KVUtf8::text (message.GetText()), lookFont (view),
                 own ? juce::Colour (255, 255, 255) : otherText);
    textLayout = std::make_unique<juce::TextLayout>();
    // The 177 is what remains beside the text in own rows and rows of known authors: left edge
    // plus right margin is 161, and paint insets the text by 8 on both sides. A row 600 wide
    // therefore wraps at 423. The lower bound of 1 covers a view that has no width yet.
    textLayout->createLayout (text, (float) juce::jmax (1, getItemWidth() - 177));
}

// Computes the row height from plain values. For a text 16 high with an author change below, a
// known other author, no date and one attachment: 6 + 16 + 20 = 42, plus 19 for the name is 61,
// plus 13 + 43 is 117.
int ChatTreeViewItem::heightFor (float textHeight, bool changeBelow, bool otherKnownAuthor, bool withDate, int attachments)
{
    int height = changeBelow ? 6 : 0;
    height = (int) ((float) height + textHeight + 20.0f);
    if (otherKnownAuthor)
        height += 19;
    if (attachments > 0)
        height += 13 + 43 * attachments;
    // Keeps room for the avatar and its status dot beside a short text. The date header is added
    // afterwards, so that it cannot count towards this minimum.
    if (otherKnownAuthor && height < 50)
        height = 50;
    if (withDate)
        height += 33;
    return height;
}

// The layout comes first because its height feeds the formula. It has to be called again when the
// view's width or the neighbouring author changes; the tree is then told to place its rows anew.
void ChatTreeViewItem::rescaleItemHeight()
{
    rescaleLayout();
    itemHeight = heightFor (textLayout->getHeight(), authorChangeBelow, author != nullptr && ! own, dateHeader,
                            hasAttachments ? (int) records.size() : 0);
    treeHasChanged();
}

// Returns an empty string for an index outside the attachments.
juce::String ChatTreeViewItem::getFileUrl (int index) const
{
    const auto attachments = message.GetAttachments();
    return juce::isPositiveAndBelow (index, (int) attachments.size())
               ? KVUtf8::text (attachments[(size_t) index].getURL()) : juce::String();
}

std::unique_ptr<juce::Component> ChatTreeViewItem::createItemComponent()
{
    auto made = std::make_unique<ChatTreeViewItemComponent> (*this);
    // Ownership goes to the caller; the row keeps a plain pointer for repaints, which the
    // component's destructor resets.
    component = made.get();

    // The request for older messages is made when the row comes into view. The flag is cleared
    // only once the manager returns true, so a refused request is repeated the next time the row
    // is shown.
    if (loadOlderOnShow && room != nullptr)
        loadOlderOnShow = ! ChatManager::getInstance()->needAddingMessages (room->GetId());
    return made;
}

// Switches an attachment to its busy look. The widgets are null while no component exists; for a
// running download, the component's constructor applies the same state later. With hideButton
// false the buttons stay as they are, as after a double click.
void ChatTreeViewItem::showTransfer (KVChatItemAttachmentFile& record, bool hideButton)
{
    if (record.pie != nullptr)
    {
        record.pie->setProgressSource (record.progress);
        record.pie->setVisible (true);
    }
    if (record.downloadSpinner != nullptr)
        record.downloadSpinner->setActive (true, true);
    if (hideButton)
    {
        if (record.downloadButton != nullptr) record.downloadButton->setVisible (false);
        if (record.pullButton != nullptr)     record.pullButton->setVisible (false);
    }
}

// Undoes showTransfer. Both buttons are made visible without asking which was hidden, since a
// record has at most one of them.
void ChatTreeViewItem::endTransfer (KVChatItemAttachmentFile& record)
{
    if (record.pie != nullptr)             record.pie->setVisible (false);
    if (record.downloadSpinner != nullptr) record.downloadSpinner->setActive (false, false);
    if (record.downloadButton != nullptr)  record.downloadButton->setVisible (true);
    if (record.pullButton != nullptr)      record.pullButton->setVisible (true);
}

// Gives the record only if the index is valid and neither a download nor a pull is running, which
// limits an attachment to one transfer at a time.
KVChatItemAttachmentFile* ChatTreeViewItem::idleRecord (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) records.size()))
        return nullptr;
    auto& record = records[(size_t) index];
    return record.downloadTask == nullptr && record.pullTask == nullptr ? &record : nullptr;
}

// Does nothing while the row has no component; a new one lays itself out in its constructor.
void ChatTreeViewItem::relayout()
{
    if (component != nullptr)
    {
        component->resized();
        component->repaint();
    }
}

void ChatTreeViewItem::download (int index, bool fromButton)
{
    auto* idle = idleRecord (index);
    if (idle == nullptr)
        return;
    auto& record = *idle;

    const auto attachment = record.displayed->getAttachment();
    const auto target = KVChatDownloads::targetFor (attachment);
    // Reset before the task starts, so that the pie does not begin with the value of an earlier
    // transfer.
    record.progress->store (0.0f);

    auto* task = new ChatFileDownloaderTask (attachment, target.getFullPathName(), record.displayed->mainImage, nullptr);
    // handleProgress matches reports by this pointer, so it is stored before the row becomes a
    // handler and before the task is handed to the manager.
    record.downloadTask = task;
    task->addHandler (this);
    ChatManager::getInstance()->addTask (task);   // every view of the attachment follows it

    showTransfer (record, fromButton);
    relayout();
}

void ChatTreeViewItem::pull (int index, bool fromButton)
{
    auto* idle = idleRecord (index);
    if (idle == nullptr)
        return;
    auto& record = *idle;

    auto revision = record.displayed->getAttachment().getRevision();
    // The dialog receives the address of this struct and puts the task it starts into pullTask; if
    // that stays null, the record remains idle.
    PullDialog::Attachment target { this, index, nullptr };

    // The dialog is modal: the conversation may be rebuilt while it is open, deleting this row.
    const juce::WeakReference<ChatTreeViewItem> row (this);
    const bool started = PullDialog::show (revision, false, &target);
    // Once the row is gone, record is a dangling reference as well, so nothing below may run.
    if (row == nullptr)
        return;

    if (started && target.pullTask != nullptr)
    {
        // No handler is added for a pull; pullCompleted finds the record again by comparing this
        // pointer.
        record.pullTask = target.pullTask;
        showTransfer (record, fromButton);
    }
    relayout();
}

void ChatTreeViewItem::play (int index)
{
    if (view == nullptr || ! juce::isPositiveAndBelow (index, (int) records.size()))
        return;
    auto* tree = getOwnerView();
    // Playing is possible only if the tree sits two levels below a launch window tab; in any other
    // place the call ends without effect.
    auto* outer = tree != nullptr && tree->getParentComponent() != nullptr ? tree->getParentComponent()->getParentComponent() : nullptr;
    if (dynamic_cast<KVLaunchWindowTabContentComponent*> (outer) == nullptr)
        return;

    const auto attachment = records[(size_t) index].displayed->getAttachment();
    const auto name = KVUtf8::text (attachment.getFileName());
    // The entry carries both the remote address and the path the file would have in the downloads
    // folder, with the name made legal for the file system.
    CEditedPrelistenEntity entry (name, getFileUrl (index),
                                  KVChatDownloads::downloadsFolder().getChildFile (KVChatDownloads::legalName (name)).getFullPathName(),
                                  {}, nullptr, nullptr);
    AudioPlayManager::getInstance()->play (entry);
}

// Tells the row about a download that may have been started elsewhere. Attachments are compared by
// id, so if the message holds the same one twice, both records follow the task.
void ChatTreeViewItem::taskAdded (ChatFileDownloaderTask* task)
{
    bool changed = false;
    for (auto& record : records)
    {
        if (record.displayed == nullptr || record.displayed->getAttachment().getId() != task->getAttachment().getId())
            continue;
        record.downloadTask = task;
        task->addHandler (this);
        showTransfer (record, true);
        changed = true;
    }
    if (changed && component != nullptr)
        component->repaint();
}

// Detaches the row from a task that ends, whatever its outcome, and makes the attachment available
// again. The result tells the caller whether this row was following the task.
bool ChatTreeViewItem::taskErased (ChatFileDownloaderTask* task)
{
    bool changed = false;
    for (auto& record : records)
    {
        if (record.downloadTask != task)
            continue;
        task->eraseHandler (this);
        record.downloadTask = nullptr;
        endTransfer (record);
        changed = true;
    }
    if (changed && component != nullptr)
        component->repaint();
    return changed;
}

// Counterpart of taskErased for pulls. There is no handler to remove, because pull does not
// register one.
bool ChatTreeViewItem::pullCompleted (ProjectPushPullTask* task)
{
    bool changed = false;
    for (auto& record : records)
    {
        if (record.pullTask != task)
            continue;
        record.pullTask = nullptr;
        endTransfer (record);
        changed = true;
    }
    if (changed && component != nullptr)
        component->repaint();
    return changed;
}

void ChatTreeViewItem::handleProgress (void* tag, double value)
{
    // On the transfer thread: only the shared progress value is written; the pie repaints
    // itself on the spinner's frames. The tag is the task that reports.
    for (auto& record : records)
        if (record.downloadTask == tag)
            record.progress->store ((float) value);
}

// Expects two words separated by a space, the second being a display id, as in
// "REPAINT_ITEM_PICTURE_IS_LOAD 42". Other broadcasts and the ids of other rows are ignored.
void ChatTreeViewItem::actionListenerCallback (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (text, " ", {});
    if (words.size() < 2 || words[0] != "REPAINT_ITEM_PICTURE_IS_LOAD")
        return;

    const auto id = words[1].getLargeIntValue();
    const bool mine = std::any_of (records.begin(), records.end(),
                                   [id] (const KVChatItemAttachmentFile& r) { return r.displayed != nullptr && r.displayed->getDisplayId() == id; });
    if (! mine)
        return;

    // Besides the picture just announced, this covers records that have finished loading in the
    // meantime.
    for (auto& record : records)
        if (record.displayed->getDisplayId() == id || ! record.displayed->isLoading())
            record.thumbnailSpinner->setVisible (false);

    if (component != nullptr)
        component->repaint();

    const bool waiting = std::any_of (records.begin(), records.end(), [] (const KVChatItemAttachmentFile& r)
    {
        return r.displayed->isLoading() || r.downloadTask != nullptr;
    });
    // The last outstanding picture ends the registration, unless a download is still attached to
    // one of the records.
    if (! waiting)
        stopListening();
}

//==============================================================================
ChatTreeViewItemComponent::ChatTreeViewItemComponent (ChatTreeViewItem& owner) : row (owner)
{
    // The view may have changed its width since the row was measured, so the size is taken only
    // after a new measurement.
    row.rescaleItemHeight();
    setSize (row.getItemWidth(), row.getItemHeight());

    const auto bubble = row.own ? ownBubble : juce::Colours::white;
    for (auto& record : row.records)
    {
        // This spinner belongs to the record and is only borrowed as a child; unlike the widgets
        // created below it survives the component.
        addAndMakeVisible (record.thumbnailSpinner.get());
        const auto& icon = row.own ? record.displayed->secondImage : record.displayed->mainImage;
        // The spinner stands in for a missing picture. It is not needed once the icon is ready,
        // and it gives way to the pie during a download.
        if ((icon.isValid() && ! record.displayed->isLoading()) || record.downloadTask != nullptr)
            record.thumbnailSpinner->setVisible (false);
        record.thumbnailSpinner->backgroundColour = bubble;
    }

    // Rows displayed as "invite" get no buttons or indicators, so their records keep null widget
    // pointers.
    if (row.view == nullptr || row.view->getRowDisplayType() != "invite")
    {
        const auto icon = KVChatImages::get (KVChatImages::Kind::download);
        const auto overlay = row.own ? juce::Colours::white : juce::Colours::transparentBlack;

        for (size_t i = 0; i < row.records.size(); ++i)
        {
            auto& record = row.records[i];
            const auto attachment = record.displayed->getAttachment();

            if (attachment.getRevisionId() != 0)
            {
                const auto& image = record.displayed->mainImage;
                // The button takes its colour from a pixel near the corner of the picture. The
                // size test makes sure that the pixel at 4, 4 exists; otherwise grey is used.
                const auto colour = image.isValid() && image.getWidth() > 4 && image.getHeight() > 4 ? image.getPixelAt (4, 4) : juce::Colours::grey;
                auto* pullButton = new KVIconedTextButton (image, "PULL", colour);
                widgets.add (pullButton);
                pullButton->addListener (this);
                addAndMakeVisible (pullButton);
                record.pullButton = pullButton;
            }
            else
            {
                // The name holds a keyword and the index, separated by a space; buttonClicked
                // recognises the kind of button by the first word.
                auto* button = new juce::ImageButton ("newDownloadButton " + juce::String ((int) i));
                widgets.add (button);
                button->setImages (false, true, true, icon, 0.6f, overlay, icon, 0.8f, overlay, icon, 1.0f, overlay);
                button->setConnectedEdges (juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
                button->addListener (this);
                addAndMakeVisible (button);
                record.downloadButton = button;
            }

            // The pie and the spinner are added hidden and appear when a transfer runs. The
            // progress value is shared with the record, so a pie created in mid-download shows the
            // current state.
            auto* pie = new KVChatLoadingIndicator (&row, (int) i);
            widgets.add (pie);
            pie->setProgressSource (record.progress);
            addChildComponent (pie);
            record.pie = pie;

            auto* spinner = new LoadingAnimating();
            widgets.add (spinner);
            spinner->backgroundColour = (row.own ? ownBubble : juce::Colours::white).withAlpha ((juce::uint8) 254);
            // The spinner drives the pie's repaints, so this link must be cut before the pie is
            // deleted.
            spinner->handler = pie;
            addChildComponent (spinner);
            record.downloadSpinner = spinner;

            // The download may have started while no component existed, so the busy look is set up
            // here.
            if (record.downloadTask != nullptr)
            {
                pie->setVisible (true);
                spinner->setActive (true, true);
                if (record.downloadButton != nullptr) record.downloadButton->setVisible (false);
                if (record.pullButton != nullptr)     record.pullButton->setVisible (false);
            }

            if (attachment.IsPlayable())
            {
                auto* playButton = new juce::ImageButton ("PlayButton " + juce::String ((int) i));
                widgets.add (playButton);
                const auto image = KVChatImages::get (row.own ? KVChatImages::Kind::playWhite : KVChatImages::Kind::playBlack);
                KVChatButtons::setUp (*playButton, image, this, 0.8f, 0.9f, 1.0f);
                addAndMakeVisible (playButton);
                record.playButton = playButton;
            }
        }
    }

    // The setSize at the top ran before the buttons existed; this call places them.
    resized();
}

// The records outlive the component, so their pointers are cleared before the widgets are deleted,
// and the borrowed spinners are taken out of the child list.
ChatTreeViewItemComponent::~ChatTreeViewItemComponent()
{
    for (auto& record : row.records)
    {
        record.downloadButton = nullptr;
        record.pie = nullptr;
        if (record.downloadSpinner != nullptr)
            record.downloadSpinner->handler = nullptr;
        record.downloadSpinner = nullptr;
        record.pullButton = nullptr;
        record.playButton = nullptr;
        removeChildComponent (record.thumbnailSpinner.get());
    }
    widgets.clear();
    // The row may already have created a newer component; its pointer must not be reset by the old
    // one.
    if (row.component == this)
        row.component = nullptr;
}

// The icon column lies 9 pixels inside the bubble: 152 + 9 for own messages and 65 + 9 for those
// of known authors.
int ChatTreeViewItemComponent::iconX() const
{
    return row.own ? 161 : 74;
}

// Counts upwards from the bottom edge, so text height and date header play no part. At a height of
// 200 with two attachments the icons start at 200 - 86 - 4 = 110 and at 153.
int ChatTreeViewItemComponent::iconY (int index) const
{
    return getHeight() - 43 * (int) row.records.size() - 4 + 43 * index;
}

// Finds the attachment whose icon lies under the point, or -1. In the example of iconY the second
// icon accepts y from 155 to 191, as icons after the first leave out their top two pixels.
int ChatTreeViewItemComponent::attachmentAt (juce::Point<int> p) const
{
    if (! row.hasAttachments || p.x < iconX() || p.x > iconX() + 38)
        return -1;
    for (int i = 0; i < (int) row.records.size(); ++i)
    {
        const int top = iconY (i) + (i > 0 ? 2 : 0);
        if (p.y >= top && p.y <= iconY (i) + 38)
            return i;
    }
    return -1;
}

void ChatTreeViewItemComponent::resized()
{
    row.rescaleItemHeight();
    // The size follows from the view and not from the size just given. Calling setSize inside
    // resized ends by itself, because an unchanged size triggers no further call.
    setSize (row.getItemWidth(), row.getItemHeight());

    if ((row.view != nullptr && row.view->getRowDisplayType() == "invite") || ! row.hasAttachments)
        return;

    const int w = getWidth();
    for (int i = 0; i < (int) row.records.size(); ++i)
    {
        auto& record = row.records[(size_t) i];
        const int y = iconY (i);
        auto& spinner = *record.thumbnailSpinner;
        spinner.setBounds (iconX() + (38 - spinner.image.getWidth()) / 2, y + (38 - spinner.image.getHeight()) / 2,
                           spinner.image.getWidth(), spinner.image.getHeight());
        if (record.pie != nullptr)
            record.pie->setBounds (iconX(), y, 38, 38);

        const int downloadX = row.own ? w - 34 : w - 121;
        if (record.downloadButton != nullptr)
            record.downloadButton->setBounds (downloadX, y + 8, 13, 13);
        // The play button stands left of the download button: in an own row 600 wide, download is
        // at 566 and play at 550.
        if (record.playButton != nullptr)
            record.playButton->setBounds (record.downloadButton != nullptr ? downloadX - 16 : downloadX, y + 8, 13, 13);
        if (record.downloadSpinner != nullptr)
            record.downloadSpinner->setBounds (row.own ? w - 36 : w - 123, y + 6, 16, 16);
        if (record.pullButton != nullptr)
            record.pullButton->setBounds (row.own ? w - 84 : w - 171, y + 6, 64, 20);
    }
}

void ChatTreeViewItemComponent::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The same 33 pixels that heightFor adds for the date; everything below the header is shifted
    // by this amount.
    const int d = row.dateHeader ? 33 : 0;
    const int top = d + 2;
    const int left = leftEdge (row), right = rightMargin (row);
    const auto font = lookFont (row.view);

    const auto fill = row.own ? ownBubble : (row.author != nullptr ? juce::Colours::white : juce::Colour (100, 50, 50));
    juce::Path bubble;
    // The gap under the bubble grows from 2 to 8 when another author follows, which uses up the 6
    // pixels heightFor adds in that case.
    bubble.addRoundedRectangle ((float) left, (float) top, (float) (w - left - right),
                                (float) (h - top - (row.authorChangeBelow ? 8 : 2)), 5.0f);
    // A small tail points 5 pixels outwards, to the right for own messages and to the left for
    // others.
    if (row.own)
        bubble.addTriangle ((float) (w - right), (float) top + 10, (float) (w - right), (float) top + 18, (float) (w - right + 5), (float) top + 14);
    else
        bubble.addTriangle ((float) left, (float) top + 10, (float) left, (float) top + 18, (float) left - 5, (float) top + 14);
    g.setColour (fill);
    g.fillPath (bubble);

    g.setFont (font);
    const auto time = row.message.GetDateTime();
    if (row.dateHeader)
    {
        const auto text = time.getWeekdayName (false) + " " + juce::String (time.getDayOfMonth()) + ", "
                        + time.getMonthName (true) + ", " + juce::String (time.getYear());
        const int tw = font.getStringWidth (text);
        g.setColour (juce::Colour (144, 144, 144));
        g.drawText (text, w / 2 - tw / 2, 8, tw, 14, juce::Justification::centredRight, true);
    }

    const auto clock = time.toString (false, true, false, true);
    const int cw = font.getStringWidth (clock);
    g.setColour (juce::Colour (153, 153, 153));
    // The time stands outside the bubble at a distance of 12 pixels: it ends at 140 before an own
    // bubble starting at 152, and begins at w - 84 beside one ending at w - 96. Its vertical
    // centre leaves out the date header.
    g.drawText (clock, row.own ? 140 - cw : w - 84, d + (h - d) / 2 - 7, cw, 14, juce::Justification::centredRight, true);

    if (! row.own && row.author != nullptr)
    {
        auto picture = row.author->getThumbnail();
        if (! picture.isValid())
            if (auto* users = IUserDataManager::getManager())
                picture = users->getDefaulfUserImage();
        const juce::Rectangle<float> avatar (12.0f, (float) d + 2.0f, 38.0f, 38.0f);
        if (picture.isValid())
        {
            // Filling an ellipse with the picture clips it to a circle. The translation is needed
            // because an image fill starts at the component's origin and not at the shape.
            g.setFillType (juce::FillType (picture.rescaled (38, 38), juce::AffineTransform::translation (avatar.getX(), avatar.getY())));
            g.fillEllipse (avatar);
        }
        // A larger disc in the background colour lies under the status dot and leaves a ring of 3
        // pixels that sets it off from the avatar.
        g.setColour (KVAppColours::ChatTabContentColour);
        g.fillEllipse (34.0f, (float) d + 24.0f, 19.0f, 19.0f);
        g.setColour (row.author->GetOnline() ? KVAppColours::OnlineColour : KVAppColours::NotOnlineColour);
        g.fillEllipse (37.0f, (float) d + 27.0f, 13.0f, 13.0f);
    }

    if (! row.own)
    {
        const auto name = row.author != nullptr ? row.author->getDisplayName() : juce::String();
        g.setFont (font.boldened());
        g.setColour (juce::Colours::darkgrey);
        g.drawText (name, left + 10, top + 10, font.boldened().getStringWidth (name), 14, juce::Justification::centredRight, true);
        g.setFont (font);
    }

    if (row.textLayout != nullptr)
    {
        // The 19 pixels make room for the name line and match the amount heightFor adds for a
        // known other author.
        const float y = (float) d + 10.0f + (! row.own && row.author != nullptr ? 19.0f : 0.0f);
        row.textLayout->draw (g, { (float) left + 8.0f, y, (float) (w - 16 - right - left), row.textLayout->getHeight() });
    }

    if (! row.hasAttachments)
        return;

    const int n = (int) row.records.size();
    g.setColour (KVAppColours::ChatTabRowSeparatorColour);
    // The line lies where the text part ends. In the example of heightFor, a row 117 high with one
    // attachment, that is 117 - 43 - 13 = 61.
    g.drawHorizontalLine (row.getItemHeight() - 43 * n - 13, (float) left, (float) (w - right));

    for (int i = 0; i < n; ++i)
    {
        const auto& record = row.records[(size_t) i];
        const auto& icon = row.own ? record.displayed->secondImage : record.displayed->mainImage;
        if (icon.isValid())
            g.drawImage (icon, left + 9, h - 43 * n - 4 + 43 * i, 38, 38, 0, 0, icon.getWidth(), icon.getHeight());

        const auto name = KVUtf8::text (record.displayed->getAttachment().getFileName());
        const int x = left + 56;
        // The file name is cut off where the pull or download button begins. If the button starts
        // left of the text, the width becomes 0 instead of negative.
        int end = x + font.getStringWidth (name);
        if (record.pullButton != nullptr)
            end = juce::jmin (end, record.pullButton->getX());
        else if (record.downloadButton != nullptr)
            end = juce::jmin (end, record.downloadButton->getX());
        g.setColour (row.own ? juce::Colours::white : otherText);
        g.drawText (name, x, h - 43 * n + 6 + 43 * i, juce::jmax (0, end - x), 14, juce::Justification::centredRight, true);
    }
}

void ChatTreeViewItemComponent::buttonClicked (juce::Button* button)
{
    const auto first = button->getName().upToFirstOccurrenceOf (" ", false, false);
    if (first == "PlayButton")
    {
        // The index is read back from the part of the name after the space.
        row.play (button->getName().fromFirstOccurrenceOf (" ", false, false).getIntValue());
        return;
    }

    // Pull buttons are recognised by their type, since their name does not carry the download
    // keyword; the record is then found by comparing pointers.
    const bool pullButton = dynamic_cast<KVIconedTextButton*> (button) != nullptr;
    if (first != "newDownloadButton" && ! pullButton)
        return;

    for (int i = 0; i < (int) row.records.size(); ++i)
    {
        const auto& record = row.records[(size_t) i];
        if (record.downloadButton == button)
            return row.download (i, true);
        // A pull opens a modal dialog during which this row and its component may be deleted, so
        // nothing is touched after the call.
        if (record.pullButton == button)
            return row.pull (i, true);
    }
}

// A double click on an attachment's icon does the same as its button but leaves the buttons
// visible. Points outside the icons and attachments with a running transfer are ignored, and a
// negative revision id starts nothing.
void ChatTreeViewItemComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int index = attachmentAt (e.getPosition());
    if (index < 0)
        return;

    const auto& record = row.records[(size_t) index];
    if (record.downloadTask != nullptr || record.pullTask != nullptr)
        return;

    if (record.displayed->getAttachment().getRevisionId() > 0)
        row.pull (index, false);
    else if (record.displayed->getAttachment().getRevisionId() == 0)
        row.download (index, false);
}
