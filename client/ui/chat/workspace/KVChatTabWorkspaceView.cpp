#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/comm/ChatManager.h"
#include "client/comm/ChatRoom.h"
#include "client/comm/KVChatWorkspaceMessage.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVUser.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/chat/KVChatHooks.h"
#include "client/ui/chat/files/KVChatTabWorkspaceFileView.h"
#include "client/ui/chat/messages/ChatTreeViewItem.h"
#include "client/ui/chat/workers/ChatWorkers.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewComposeBar.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewHeaderBar.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewInputBar.h"
#include "client/ui/dialogs/KVFileChooser.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "platform/KVBroadcastBus.h"
#include "platform/KVUtf8.h"

namespace
{
    constexpr int headerHeight = 33;   // the chat tab's header height

    /** Calls a function every 100 ms until it answers true. */
    struct PollingTimer : public juce::Timer
    {
        explicit PollingTimer (std::function<bool()> f) : step (std::move (f)) { startTimer (100); }
        void timerCallback() override
        {
            if (step())
                stopTimer();
        }
        std::function<bool()> step;
    };

    juce::int64 selfId()
    {
        // Answers 0 when there is no user manager or no user yet.
        auto* users = IUserDataManager::getManager();
        auto* self = users != nullptr ? users->GetSelf() : nullptr;
        return self != nullptr ? self->GetId() : 0;
    }

    bool authorsDiffer (const KVMessage& a, const KVMessage& b, juce::int64 own)
    {
        // Counts only changes that involve the person's own messages. With own = 7, going from 7
        // to 3 or from 3 to 7 is a change, while 3 to 4 is not. The ids are participant ids, not
        // user ids.
        return a.GetParticipantId() != b.GetParticipantId()
            && (a.GetParticipantId() == own || b.GetParticipantId() == own);
    }
}

std::function<juce::File()> KVChatTabWorkspaceView::chooseAttachment = []
{
    // The person's own files are under their home folder; the program's working folder is
    // wherever it happened to be started from (often "/" from a desktop launcher).
    return KVFileChooser::chooseFile ("Select files to attach.", juce::File::getSpecialLocation (juce::File::userHomeDirectory), {});
};

KVChatTabWorkspaceView::KVChatTabWorkspaceView()
{
    ChatManager::getInstance()->registerWorkspace (this);
}

KVChatTabWorkspaceView::~KVChatTabWorkspaceView()
{
    // Comes first, so the manager no longer knows this view while its parts are taken down.
    ChatManager::getInstance()->deregisterWorkspace (this);
    softwareWaiter.reset();

    if (messageTree != nullptr)
    {
        if (auto* content = messageTree->getViewport()->getViewedComponent())
            content->removeComponentListener (this);
        // The tree does not own its root item, so it must let go of it before rootItem is deleted
        // below.
        messageTree->setRootItem (nullptr);
    }
    if (rootItem != nullptr)
        rootItem->clearSubItems();
    rootItem.reset();

    dialogUserComponents.clear();
    if (loadingAnimation != nullptr)
        loadingAnimation->setActive (false, false);
    loadingContainer.reset();
    messageTree.reset();
    composeBar.reset();
    inputBar.reset();
    headerBar.reset();
    fileView.reset();
    recipientView.reset();
}

//==============================================================================
void KVChatTabWorkspaceView::createChildren()
{
    scrolledToTop = true;

    // The parts are created once and kept when execute() runs again; only the loading indicator
    // further down is made anew each time.
    if (inputBar == nullptr)
    {
        inputBar = std::make_unique<KVCTWorkspaceViewInputBar>();
        addChildComponent (inputBar.get());
    }
    if (messageTree == nullptr)
    {
        messageTree = std::make_unique<juce::TreeView>();
        messageTree->setIndentSize (0);
        messageTree->setRootItemVisible (false);
        messageTree->setOpenCloseButtonsVisible (false);
        messageTree->setColour (juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
        messageTree->getViewport()->setScrollBarsShown (true, false);   // rows are as wide as the view
        // The viewport's content changes size when rows do; componentMovedOrResized() uses this to
        // keep the newest row in sight.
        if (auto* content = messageTree->getViewport()->getViewedComponent())
            content->addComponentListener (this);
        // The item is given the address of the room member. Changing the conversation assigns to
        // that member, so the address stays good for the life of the view.
        rootItem = std::make_unique<ChatTreeViewItem> (this, KVMessage(), &room, false);
        messageTree->setRootItem (rootItem.get());
        // The root row is hidden, but its sub-items show only while it is open.
        rootItem->setOpen (true);
        rootItem->treeHasChanged();
        addChildComponent (messageTree.get());
    }
    if (composeBar == nullptr)
    {
        composeBar = std::make_unique<KVCTWorkspaceViewComposeBar>();
        addChildComponent (composeBar.get());
    }
    if (headerBar == nullptr)
    {
        headerBar = std::make_unique<KVCTWorkspaceViewHeaderBar>();
        addChildComponent (headerBar.get());
    }

    // An indicator from an earlier call is stopped before it is replaced.
    if (loadingAnimation != nullptr)
        loadingAnimation->setActive (false, false);
    loadingContainer = std::make_unique<juce::Component> ("loadingContainer");
    loadingAnimation = new LoadingAnimating();
    loadingContainer->addAndMakeVisible (loadingAnimation.get());
    loadingAnimation->setActive (true, true);
    addAndMakeVisible (loadingContainer.get());

    resized();
}

void KVChatTabWorkspaceView::execute()
{
    createChildren();
    toFront (false);

    juce::Desktop::getInstance().getAnimator().fadeIn (this, 350);

    inputBar->execute();
    headerBar->execute();
    // The line of recipients belongs to a conversation that has no room yet.
    if (room.GetId() == 0)
        composeBar->execute();

    // The list is shown at once: the framework's fade would also hold the list at its
    // present bounds while the bars around it take their places.
    messageTree->setAlpha (1.0f);
    messageTree->setVisible (true);

    dialogUsers.clear();
    dialogUserComponents.clear();

    if (recipientView != nullptr)
        recipientView->execute();

    // With false, the input bar shown above stays visible whether or not the user is a
    // participant.
    updateHeaderBarButtonsStatus (false);
    headerBar->resized();
    resized();
    repaint();
}

void KVChatTabWorkspaceView::setHeaderLabel (const juce::String& text)
{
    if (headerBar != nullptr)
        headerBar->setLabel (text);
}

void KVChatTabWorkspaceView::toDoAttachToConversation (const KVConversation& conversation, bool clearText)
{
    // Must be read before clear(), which resets room.
    const auto oldId = room.GetId();
    clear (clearText);
    room = conversation;
    const auto id = room.GetId();

    auto* chat = ChatManager::getInstance();
    // Fetches what was left unsent in this room, so its text and attachments return to the input
    // bar.
    if (auto* pending = chat->updateMessage (nullptr, id, {}))
    {
        if (inputBar != nullptr)
        {
            inputBar->getTextEditor().setText (pending->text, true);
            inputBar->updateAttachments (pending);
        }
    }

    const auto participants = room.GetParticipants();
    const auto title = KVUtf8::text (room.GetTitle());
    // Two participants show the title alone; a room "Band" with five shows "Band - 5 members".
    setHeaderLabel (participants.size() == 2 ? title : title + " - " + juce::String ((int) participants.size()) + " members");

    displayType = room.getType();
    updateHeaderBarButtonsStatus (true);

    if (room.getType() == "project")
        applyProjectImage (room.GetProjectId());

    // Only a change of room shows the loading indicator, fills the rows and announces the room as
    // read. findRoom() may yield null, which updateRoom() accepts.
    if (id != oldId)
    {
        if (loadingContainer != nullptr)
            loadingContainer->setVisible (true);
        chat->updateWorkspacesRegardingRooms();
        updateRoom (chat->findRoom (id));
        KVBroadcastBus::getInstance().broadcastMessage ("ReadedRoomMessage " + juce::String (id));
    }

    readyToSend = true;
}

void KVChatTabWorkspaceView::applyProjectImage (juce::int64 projectId)
{
    auto* projects = IProjectManager::GetManagerIfExists();
    auto project = projects != nullptr ? projects->getProjectByID (projectId) : nullptr;

    juce::int64 softwareId = 0;
    if (project != nullptr)
    {
        softwareId = project->softwareId;
        // A project without a software id of its own takes the first non-zero one among the
        // revisions of its "master" branch. Branches and revisions are requested on the way if the
        // lists are empty.
        if (softwareId == 0)
        {
            auto copy = *project;
            if (copy.getBranches().empty())
                projects->getProjectBranches (copy);
            for (auto& branch : copy.getBranches())
            {
                if (branch.getName() != "master")
                    continue;
                if (branch.getRevisions().isEmpty())
                    projects->getBranchProjects (branch);
                for (const auto& revision : branch.getRevisions())
                    if (revision.getSoftwareID() != 0)
                    {
                        softwareId = revision.getSoftwareID();
                        break;
                    }
                break;
            }
        }
    }

    // Still 0 when the project is unknown or no revision names a program: there is no picture to
    // show, so the button is hidden.
    if (softwareId == 0)
    {
        if (headerBar != nullptr)
            headerBar->enableButton ("tarvoButton", false);
        return;
    }

    // The program's picture exists once the program list has loaded, which may take a while
    // (or never happen offline): it is applied when it is there, without waiting for it.
    juce::Component::SafePointer<KVChatTabWorkspaceView> self (this);
    // True means that no further try is needed, which is also the answer when the view or its
    // header is gone; otherwise the timer would go on asking.
    auto apply = [self, softwareId]
    {
        if (! softwares_loaded.load())
            return false;
        if (auto* v = self.getComponent())
            if (v->headerBar != nullptr)
            {
                auto image = KVSoftware::getSoftwareById ((long) softwareId).getThumbnail();
                v->headerBar->setProjectButtonImage (image);
            }
        return true;
    };
    // Tried at once, and polled only if the list is not loaded yet. A new waiter replaces, and so
    // stops, the one of an earlier room.
    if (! apply())
        softwareWaiter = std::make_unique<PollingTimer> (apply);
}

void KVChatTabWorkspaceView::toDoNewMessage (const std::vector<KVUser*>& users)
{
    // This empties dialogUsers and the editor and turns the header buttons on, so it has to come
    // before the steps below. For the same reason the caller must not pass dialogUsers itself as
    // the argument.
    clear (true);
    dialogUsers = users;
    if (auto* manager = IUserDataManager::getManager())
        manager->updateVector (dialogUsers);

    if (loadingContainer != nullptr)
        loadingContainer->setVisible (false);
    // Visibility is set before resized(), which chooses the layout of the list by it.
    if (composeBar != nullptr)
        composeBar->setVisible (true);
    setHeaderLabel ("New message");
    if (rootItem != nullptr)
        rootItem->treeHasChanged();
    // A new message has no room to play, list files for or show a project of, so the buttons that
    // clear() turned on are hidden again.
    if (headerBar != nullptr)
        for (auto* name : { "playButton", "fileButton", "tarvoButton" })
            headerBar->enableButton (name, false);
    readyToSend = true;
    if (inputBar != nullptr)
        inputBar->setVisible (true);
    resized();
}

void KVChatTabWorkspaceView::openResipientChat (KVUser* user)
{
    // The conversation opens in a second view of this class, laid over this one and resized with
    // it. Assigning it deletes the view opened before.
    recipientView = std::make_unique<KVChatTabWorkspaceView>();
    recipientView->type = "workspace";
    recipientView->setBounds (getLocalBounds());
    addAndMakeVisible (recipientView.get());
    recipientView->execute();

    // An existing private room with the user is continued; only without one does a new message
    // begin.
    if (auto* privateRoom = ChatManager::getInstance()->findRoomAsPrivateWithUser (user))
        recipientView->toDoAttachToConversation (*privateRoom, true);
    else
        recipientView->toDoNewMessage ({ user });

    if (auto* popup = dynamic_cast<KVPopupDialog*> (popupDialog.getComponent()))
        popup->dismiss();
    popupDialog = nullptr;
}

void KVChatTabWorkspaceView::clear (bool clearText)
{
    // From here on the view has room id 0, so updateMessage() ignores pending messages of the room
    // just left.
    room = KVConversation();
    fileView.reset();
    if (composeBar != nullptr)
        composeBar->setVisible (false);
    if (rootItem != nullptr)
        rootItem->clearSubItems();
    displayType = "chat";
    dialogUsers.clear();
    dialogUserComponents.clear();
    if (clearText && inputBar != nullptr)
        inputBar->getTextEditor().setText ({}, true);
    if (headerBar != nullptr)
        for (auto* name : { "playButton", "fileButton", "tarvoButton" })
            headerBar->enableButton (name, true);
    resized();
}

void KVChatTabWorkspaceView::prepareToBack()
{
    // Removes only the chips. The pending message is not touched, so its files can get chips again
    // when the room is next attached.
    if (inputBar != nullptr)
        inputBar->getAttachmentView().clearAttachments();
    room = KVConversation();
}

int KVChatTabWorkspaceView::getProgressBarY()
{
    // The player may be showing in another view, so it counts only when this view is its parent.
    // The answer is then the player's lower edge, otherwise the header's, or 0 without a header.
    if (auto* tab = dynamic_cast<KVLaunchWindowTabContentComponent*> (getParentComponent()))
        if (auto* player = tab->getPlayerComponent())
            if (player->isVisible() && player->getParentComponent() == this)
                return player->getBottom();
    return headerBar != nullptr ? headerBar->getBottom() : 0;
}

//==============================================================================
bool KVChatTabWorkspaceView::equalDates (const KVMessage& a, const KVMessage& b)
{
    // Compares calendar days, not the time between: 23:59 and 00:01 two minutes later are
    // different dates.
    const auto x = a.GetDateTime(), y = b.GetDateTime();
    return x.getYear() == y.getYear() && x.getMonth() == y.getMonth() && x.getDayOfMonth() == y.getDayOfMonth();
}

juce::int64 KVChatTabWorkspaceView::getPartisipantID (const KVConversation& conversation, juce::int64 userId)
{
    // Messages name their author by participant id, so the user id has to be translated for each
    // room. 0 means that the user does not take part.
    for (const auto& p : conversation.GetParticipants())
        if (p.GetUserId() == userId)
            return p.GetId();
    return 0;
}

ChatTreeViewItem* KVChatTabWorkspaceView::createMessage (const KVMessage& message, KVConversation* conversation, bool dateHeader)
{
    auto* row = new ChatTreeViewItem (this, message, conversation, dateHeader);
    // The root item owns the row from here on and deletes it in clearSubItems().
    rootItem->addSubItem (row);
    return row;
}

void KVChatTabWorkspaceView::updateRoom (ChatRoom* chatRoom)
{
    if (chatRoom == nullptr || messageTree == nullptr || chatRoom->getMessages().empty())
        return;

    resized();
    // With fewer than two rows the list is as good as new and starts at its end. Otherwise only
    // newer messages move it there, so loading older ones does not pull the reader away.
    bool scrollToEnd = rootItem->getNumSubItems() < 2;

    // A room opened from the room list may hold a stand-in without an id until its first
    // page arrives: only real messages become rows.
    std::vector<KVMessage> messages;
    for (const auto& m : chatRoom->getMessages())
        if (m.GetId() != 0)
            messages.push_back (m);
    if (messages.empty())
        return;
    const int count = (int) messages.size();
    const int rows = rootItem->getNumSubItems();
    auto rowAt = [this] (int i) { return static_cast<ChatTreeViewItem*> (rootItem->getSubItem (i)); };

    // With rows for ids 5, 6, 7 and messages 3 to 9, id 7 is at index 4, so firstNew is 5 and
    // messages 8 and 9 are appended. Without rows it stays 0 and every message is appended.
    int firstNew = 0;
    if (rows > 0)
    {
        const auto lastId = rowAt (rows - 1)->message.GetId();
        for (int i = count; --i >= 0;)
            if (messages[(size_t) i].GetId() == lastId)
            {
                firstNew = i + 1;
                break;
            }
    }

    const auto own = getPartisipantID (chatRoom->getInfo(), selfId());

    // The last row had nothing below it when it was made. Now that a message follows, its flag is
    // worked out again, and its height after that.
    if (own != 0 && rows > 0 && firstNew < count)
    {
        auto* last = rowAt (rows - 1);
        last->authorChangeBelow = authorsDiffer (last->message, messages[(size_t) firstNew], own);
        last->rescaleItemHeight();
    }

    bool changed = false;
    if (firstNew < count)
    {
        for (int i = firstNew; i < count; ++i)
        {
            const auto& m = messages[(size_t) i];
            // A date heading stands above the first message and above each one whose day differs
            // from the message before.
            const bool date = i == 0 || ! equalDates (messages[(size_t) i - 1], m);
            auto* row = createMessage (m, &room, date);
            row->authorChangeBelow = own != 0 && i + 1 < count && authorsDiffer (m, messages[(size_t) i + 1], own);
            row->rescaleItemHeight();
        }
        // Runs on a worker thread that gets only the room's id, and only when messages were
        // appended at the end.
        KVChatWorkers::getInstance().start (std::make_unique<ChatMarkReadThread> (room.GetId()));
        scrollToEnd = true;
        changed = true;
    }

    if (rootItem->getNumSubItems() > 0)
    {
        // Now the other end: the first row's index in the list tells how many older messages lie
        // above it. If the rows were all made just now, the index is 0 and nothing is added.
        const auto firstId = rowAt (0)->message.GetId();
        int index = -1;
        for (int i = 0; i < count; ++i)
            if (messages[(size_t) i].GetId() == firstId)
            {
                index = i;
                break;
            }

        if (index > 0)
        {
            auto* first = rowAt (0);
            // The first row carried a date heading because nothing stood above it; it keeps it
            // only if the older message before it is from another day.
            first->dateHeader = ! equalDates (messages[(size_t) index - 1], messages[(size_t) index]);
            first->rescaleItemHeight();

            // Goes from the newest of the older messages to the oldest and puts each at position
            // 0, which leaves them in order. For index 2, message 1 goes in first and then message
            // 0 above it.
            for (int j = index - 1; j >= 0; --j)
            {
                const auto& m = messages[(size_t) j];
                const bool date = j == 0 || ! equalDates (messages[(size_t) j - 1], m);
                auto* row = new ChatTreeViewItem (this, m, &room, date);
                row->authorChangeBelow = own != 0 && authorsDiffer (m, messages[(size_t) j + 1], own);
                row->rescaleItemHeight();
                rootItem->addSubItem (row, 0);
            }
            changed = true;
        }
    }

    if (! changed)
        return;

    rootItem->treeHasChanged();
    // Only the topmost row may ask for older messages, so the flag is taken from a row that has
    // just been pushed down.
    for (int i = 0; i < rootItem->getNumSubItems(); ++i)
        rowAt (i)->loadOlderOnShow = i == 0;

    if (scrollToEnd)
    {
        keepLastRowInSight = true;
        // The tree sizes its rows on the message thread: the newest row is shown after that.
        juce::Component::SafePointer<KVChatTabWorkspaceView> self (this);
        juce::MessageManager::callAsync ([self] { if (auto* v = self.getComponent()) v->showLastRowIfKept(); });
    }
    resized();
}

void KVChatTabWorkspaceView::updateHeaderBarButtonsStatus (bool withInputBar)
{
    const auto me = selfId();
    const auto participants = room.GetParticipants();
    // The header's play and project buttons depend on this, and the input bar does too when
    // withInputBar is true: someone who is not a participant can read but not write.
    const bool member = std::any_of (participants.begin(), participants.end(), [me] (const KVParticipant& p) { return p.GetUserId() == me; });

    if (withInputBar && inputBar != nullptr)
    {
        inputBar->setVisible (member);
        resized();
        repaint();
    }

    const bool projectMode = member && room.getType() == "project" && type != "wnd";

    bool playable = false;
    if (projectMode)
    {
        if (auto* projects = IProjectManager::GetManagerIfExists())
        {
            if (auto project = projects->getProjectByRoomId (room.GetId()))
            {
                playable = project->getPrelistenURL().isNotEmpty();
                // The project's own prelisten address comes first; the "master" branch is looked
                // at only when that is empty.
                if (! playable)
                    for (const auto& branch : project->getBranches())
                        if (branch.getName() == "master")
                        {
                            playable = branch.getPrelistenURL().isNotEmpty();
                            break;
                        }
            }
        }
    }

    if (headerBar == nullptr)
        return;
    headerBar->enableButton ("tarvoButton", projectMode && type != "LoadProjects");
    headerBar->enableButton ("playButton", projectMode && playable);
    headerBar->enableButton ("fileButton", type != "wnd");
}

void KVChatTabWorkspaceView::attachmentCancelled (void* task, KVChatWorkspaceMessage* pending)
{
    // The chips are matched through their files' task pointers, so the files must still exist when
    // this runs.
    if (inputBar != nullptr)
        inputBar->getAttachmentView().eraseAttachmentForTask (task);
    if (pending != nullptr)
    {
        // The other views of the room drop the chip too.
        ChatManager::getInstance()->updateMessage (this, room.GetId(), pending->text);
        updateMessage (pending);
    }
    resized();
    repaint();
}

void KVChatTabWorkspaceView::newRoomArrived (const KVChatSendResult& result)
{
    // A view of this type does not follow the new room.
    if (type == "invite")
        return;

    if (result.room.GetId() == 0)
    {
        // Nothing could be created: the conversation is new again, with its text.
        toDoNewMessage (result.recipients);
        if (composeBar != nullptr)
            composeBar->execute();
        if (inputBar != nullptr)
            inputBar->getTextEditor().setText (result.text, false);
        return;
    }

    KVChatHooks::showRoomInSideMenu (result.room);
    // With false, clear() leaves the text in the editor alone.
    toDoAttachToConversation (result.room, false);
}

//==============================================================================
void KVChatTabWorkspaceView::updateMessage (KVChatWorkspaceMessage* pending)
{
    // Compares the message's key with the room's id, so a view showing another room ignores it.
    if (pending == nullptr || pending->key != room.GetId() || inputBar == nullptr)
        return;
    // Set without a notification: the text comes from the pending message, and
    // textEditorTextChanged() would send it straight back to ChatManager.
    inputBar->getTextEditor().setText (pending->text, false);
    inputBar->updateAttachments (pending);
    resized();
}

void KVChatTabWorkspaceView::hideLoadingIndicator()
{
    if (loadingContainer != nullptr)
        loadingContainer->setVisible (false);
    resized();
}

void KVChatTabWorkspaceView::addTask (ChatFileDownloaderTask* task)
{
    if (rootItem == nullptr || task == nullptr)
        return;
    // Every row is offered the task and decides for itself. The cast holds because the rows this
    // class adds under the root are all ChatTreeViewItems.
    for (int i = 0; i < rootItem->getNumSubItems(); ++i)
        static_cast<ChatTreeViewItem*> (rootItem->getSubItem (i))->taskAdded (task);
}

void KVChatTabWorkspaceView::eraseTask (ChatFileDownloaderTask* task)
{
    if (rootItem == nullptr)
        return;
    for (int i = 0; i < rootItem->getNumSubItems(); ++i)
        static_cast<ChatTreeViewItem*> (rootItem->getSubItem (i))->taskErased (task);
}

void KVChatTabWorkspaceView::completePullTask (ProjectPushPullTask* task)
{
    // Told on the pull's worker thread: the rows change on the message thread.
    juce::Component::SafePointer<KVChatTabWorkspaceView> self (this);
    juce::MessageManager::callAsync ([self, task]
    {
        auto* v = self.getComponent();
        if (v == nullptr || v->rootItem == nullptr)
            return;
        for (int i = 0; i < v->rootItem->getNumSubItems(); ++i)
            static_cast<ChatTreeViewItem*> (v->rootItem->getSubItem (i))->pullCompleted (task);
    });
}

void KVChatTabWorkspaceView::deleteRecipientsFromComponent (KVCTWVCBUserComponent* chip)
{
    const int index = dialogUserComponents.indexOf (chip);
    if (index < 0)
        return;

    // Deletes the chip, so the pointer passed in must not be used below. Chips and dialogUsers run
    // in the same order, so the same index removes the person.
    dialogUserComponents.remove (index);
    if (index < (int) dialogUsers.size())
        dialogUsers.erase (dialogUsers.begin() + index);
    // A single recipient is drawn by the bar as avatar and name, so the last chip goes too:
    // removing one of two people leaves one user and no chips.
    if (dialogUserComponents.size() == 1)
        dialogUserComponents.clear();

    if (composeBar != nullptr)
    {
        composeBar->resized();
        composeBar->repaint();
    }
}

//==============================================================================
void KVChatTabWorkspaceView::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    if (messageTree == nullptr)
        return;
    auto& viewport = *messageTree->getViewport();
    // The list follows new content only while its end is in sight. With content 1000 high and a
    // view of 400, position 600 keeps following and position 500 stops it.
    if (auto* content = viewport.getViewedComponent())
        keepLastRowInSight = viewport.getViewPositionY() + viewport.getViewHeight() >= content->getHeight();

    // At the top the list begins below the header, and elsewhere at the view's upper edge, so
    // crossing that point needs a new layout.
    if (messageTree->getViewport()->getViewPositionY() <= 0)
    {
        scrolledToTop = true;
        resized();
    }
    else if (scrolledToTop)
    {
        scrolledToTop = false;
        resized();
    }
}

void KVChatTabWorkspaceView::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}

void KVChatTabWorkspaceView::resized()
{
    const int w = getWidth(), h = getHeight();

    if (fileView != nullptr)      fileView->setBounds (0, 0, w, h);
    if (recipientView != nullptr) recipientView->setBounds (0, 0, w, h);

    int top = 0;
    if (headerBar != nullptr)
    {
        headerBar->setBounds (0, 0, w, headerHeight);
        top = headerHeight;
    }

    int bottomGap = 7;
    if (inputBar != nullptr)
    {
        auto& editor = inputBar->getTextEditor();
        const int textHeight = editor.getTextHeight();
        int textPart = 52;
        bool scrollbars = false;
        // The text part grows with the text from 52 to 156 pixels, and beyond that the editor
        // scrolls: a text height of 40 gives 52, 90 gives 90, and 200 gives 156 with scrollbars.
        if (textHeight >= 53)
        {
            textPart = textHeight < 157 ? textHeight : 156;
            scrollbars = textHeight >= 157;
        }
        editor.setScrollbarsShown (scrollbars);
        // Gives the bar its width first, since the height of the attachment strip depends on how
        // many chips fit in a row.
        inputBar->setSize (w, inputBar->getHeight());
        const int height = textPart + inputBar->getAttachmentHeight();
        inputBar->setBounds (0, h - height, w, height);
        // A hidden input bar still gets its bounds but takes no room from the list.
        if (inputBar->isVisible())
            bottomGap += height;
    }

    if (auto* tab = dynamic_cast<KVLaunchWindowTabContentComponent*> (getParentComponent()))
        if (auto* player = tab->getPlayerComponent())
            if (player->isVisible() && player->getParentComponent() == this)
            {
                // The player belongs to the tab and is placed only while it is a child of this
                // view; the parts below move down by its height.
                player->setBounds (0, top, w, player->getHeight());
                top += player->getHeight();
            }

    if (composeBar != nullptr)
        composeBar->setBounds (0, top + 1, w, KVCTWorkspaceViewComposeBar::COMPOSE_HEIGHT);

    if (messageTree == nullptr)
        return;

    // A new message has no loading indicator or history to place, so the list simply fills the
    // space below the line of recipients.
    if (composeBar != nullptr && composeBar->isVisible())
    {
        messageTree->setBounds (0, top + 46, w, h - top - 45 - bottomGap);
        return;
    }

    int treeTop = 0;
    if (loadingContainer != nullptr)
    {
        const int animationHeight = loadingAnimation != nullptr ? loadingAnimation->image.getHeight() : 16;
        // The container is five thirds as high as the picture: a picture of 16 gives 26, so the
        // list starts at 34 + 26 = 60 while the indicator is visible.
        loadingContainer->setBounds (0, 34, w, (int) (1.6666666666666667 * animationHeight));
        if (loadingAnimation != nullptr)
            loadingAnimation->setBounds (loadingContainer->getLocalBounds().withSizeKeepingCentre (loadingAnimation->image.getWidth(),
                                                                                                      loadingAnimation->image.getHeight()));
        if (loadingContainer->isVisible())
            treeTop = loadingContainer->getBottom();
    }
    // At the top of the list the first row is kept clear of the header. Once scrolled, the list
    // reaches up to 0 and its rows pass behind the header, which was added later and so lies in
    // front.
    if (treeTop == 0)
        treeTop = messageTree->getViewport()->getViewPositionY() <= 0 ? top + 1 : 0;

    messageTree->setBounds (0, treeTop, w, juce::jmax (0, h - bottomGap - treeTop));
    showLastRowIfKept();
}

// Moves alone are ignored, because showLastRowIfKept() itself moves the content when it scrolls.
void KVChatTabWorkspaceView::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Rows grow when they are first shown: the newest one stays in sight.
    if (wasResized)
        showLastRowIfKept();
}

void KVChatTabWorkspaceView::showLastRowIfKept()
{
    // The list stays at its newest message while the view's parts change size, until the
    // user scrolls back.
    if (! keepLastRowInSight || rootItem == nullptr || rootItem->getNumSubItems() == 0)
        return;
    auto& viewport = *messageTree->getViewport();
    // Puts the content's end at the view's lower edge: 1000 in a view of 400 gives position 600.
    // Content shorter than the view stays at 0.
    if (auto* content = viewport.getViewedComponent())
        viewport.setViewPosition (0, juce::jmax (0, content->getHeight() - viewport.getViewHeight()));
}
