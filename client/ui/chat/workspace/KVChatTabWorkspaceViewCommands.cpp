// The commands of a conversation view: its buttons and those of its bars, file drops and
// the click on the title.

#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"

#include "client/ui/chat/files/KVLaunchWindowWorkspaceFileViewMenu.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"
#include "client/comm/ChatManager.h"
#include "client/comm/KVChatWorkspaceMessage.h"
#include "client/library/AudioPlayManager.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/chat/KVChatHooks.h"
#include "client/ui/chat/KVChatTab.h"
#include "client/ui/chat/files/KVChatTabWorkspaceFileView.h"
#include "client/ui/chat/workers/ChatAttachmentUploaderTask.h"
#include "client/ui/chat/workers/ChatWorkers.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewComposeBar.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewHeaderBar.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewInputBar.h"

// Only the direct parent counts, so a view nested in another view gets null here even when the
// outer one sits in a launch tab. The return type is a plain component, so callers that need the
// tab's own methods cast it again.
juce::Component* KVChatTabWorkspaceView::launchTab() const
{
    return dynamic_cast<KVLaunchWindowTabContentComponent*> (getParentComponent());
}

// Buttons are told apart by component name, not by pointer, so renaming a button in one of the
// bars silently cuts it off from its command here.
void KVChatTabWorkspaceView::buttonClicked (juce::Button* button)
{
    const auto name = button->getName();

    if (name == "sendButton")
    {
        // In an invitation the same button has a second role: while nothing is ready to send, it
        // clears the view and its text.
        if (readyToSend)
            sendPressed();
        else if (type == "invite")
            clear (true);
    }
    else if (name == "attachButton")
    {
        // The chooser is modal: the view may go (its chat closed) while it is open.
        const juce::Component::SafePointer<KVChatTabWorkspaceView> view (this);
        // With no chooser installed the result is an invalid file, exactly as after a cancelled
        // dialog, and nothing is attached.
        const auto chosen = chooseAttachment ? chooseAttachment() : juce::File();
        if (chosen != juce::File() && view != nullptr)
            attachFiles ({ chosen.getFullPathName() });
    }
    else if (name == "plusButton")
    {
        addRecipients();
    }
    else if (name == "fileButton")
    {
        if (fileView == nullptr)
        {
            fileView = std::make_unique<KVChatTabWorkspaceFileView>();
            // The side menu of attachments and branches over the launch window's tab column
            // serves the views of a chat tab and of the launch window's tabs. It watches the
            // view before the view first shows.
            addChildComponent (fileView.get());
            if (findParentComponentOfClass<KVChatTab>() != nullptr
                || findParentComponentOfClass<KVLaunchWindowTabContentComponent>() != nullptr)
                KVLaunchWindowWorkspaceFileViewMenu::getInstance()->RegisterWorkspaceView (fileView.get());
        }
        // The file view is created on the first click and then kept, so every click hands it the
        // current room before it runs.
        fileView->setRoomID (room.GetId());
        fileView->execute();
        resized();
        if (auto* tab = dynamic_cast<KVLaunchWindowTabContentComponent*> (launchTab()))
            tab->SetProgressBarBounds();
    }
    else if (name == "playButton")
    {
        if (launchTab() == nullptr)
            return;
        auto* projects = IProjectManager::GetManagerIfExists();
        auto project = projects != nullptr ? projects->getProjectByRoomId (room.GetId()) : nullptr;
        if (project == nullptr)
            return;

        // The project's own prelisten URL comes first. Only when that is empty does the first
        // branch named "master" take over; with no such branch the entry stays the project itself.
        // The entry points into the project, which must therefore stay alive until play is called.
        KVPrelistenEntity* entry = project.get();
        if (project->getPrelistenURL().isEmpty())
            for (auto& branch : project->getBranches())
                if (branch.getName() == "master")
                {
                    entry = &branch;
                    break;
                }
        AudioPlayManager::getInstance()->play (*entry);
    }
    else if (name == "tarvoButton")
    {
        auto* tarvo = headerBar != nullptr ? headerBar->getButton ("tarvoButton") : nullptr;
        if (tarvo == nullptr || ! tarvo->isVisible() || room.GetProjectId() == 0)
            return;
        auto* tab = findParentComponentOfClass<KVLaunchWindowTabContentComponent>();
        auto* panel = tab != nullptr ? tab->getTabbedPanelInterface() : nullptr;
        // The link is attempted in nested views too. The side menu hides only if linking succeeded
        // and the view is not nested.
        if (panel != nullptr && panel->linkProject ((unsigned long long) room.GetProjectId()) && type != "workspace")
            KVChatHooks::hideSideMenu();
    }
    else if (name == "backButton")
    {
        goBack();
    }
}

void KVChatTabWorkspaceView::sendPressed()
{
    auto* chat = ChatManager::getInstance();
    // The result serves as the room's pending message. Null means there is none yet, and the rest
    // of the method then treats the send as the start of a new conversation.
    auto* pending = chat->updateMessage (nullptr, room.GetId(), {});

    std::vector<KVChatAttachmentFile*> files;
    if (pending != nullptr)
    {
        // An upload is settled once it has succeeded or failed. With one file uploaded, one failed
        // and one with neither flag set, the click ends here, before the text or the chips are
        // touched; once the third settles, all three go to the worker.
        for (auto* file : pending->getAttachments())
            if (! file->uploaded && ! file->failed)
                return;   // an upload still runs: the click does nothing
        for (auto* file : pending->getAttachments())
            files.push_back (file);
    }

    juce::String title;
    if (pending == nullptr)
    {
        juce::StringArray names;
        for (auto* user : dialogUsers)
            if (user != nullptr)
                names.add (user->getDisplayName());
        title = names.joinIntoString (", ");
    }

    auto& editor = inputBar->getTextEditor();
    const auto text = editor.getText();

    // The worker owns the files from here on; they leave the pending message.
    if (pending != nullptr)
        pending->clearAttachments();

    KVChatWorkers::getInstance().start (std::make_unique<MessageSendThread> (this, pending == nullptr, room, text, title,
                                                                             dialogUsers, files));

    // The text stays the room's pending text until the message is sent: the editor empties
    // without telling anybody.
    editor.setText ({}, false);
    inputBar->getAttachmentView().clearAttachments();

    if (pending != nullptr)
    {
        chat->updateMessage (this, room.GetId(), pending->text);
    }
    else
    {
        // The count is read before the list is emptied, for the header below: Ann and Bob give
        // "Ann, Bob - 2 members". The header is set after the clear so that clearing cannot
        // overwrite it.
        const auto chosen = (int) dialogUsers.size();
        dialogUsers.clear();
        readyToSend = false;
        clear (true);
        setHeaderLabel (title + " - " + juce::String (chosen) + " members");
    }

    resized();
    repaint();
}

void KVChatTabWorkspaceView::attachFiles (const juce::StringArray& paths)
{
    if (paths.isEmpty())
        return;

    auto* chat = ChatManager::getInstance();
    auto* pending = chat->updateMessage (nullptr, room.GetId(), {});
    // Without a pending message there is nothing to hold the files, so a drop or a choice is
    // ignored.
    if (pending == nullptr || inputBar == nullptr)
        return;

    int folders = 0;
    for (const auto& path : paths)
    {
        const juce::File file (path);
        // Folders are counted and paths that don't exist are skipped silently. Dropping two files,
        // a folder and a stale path attaches two files and shows one notice, however many folders
        // there were.
        if (! file.existsAsFile())
        {
            folders += file.isDirectory() ? 1 : 0;
            continue;
        }

        auto* attached = pending->createAttachment (path);
        new ChatAttachmentUploaderTask (this, attached);   // it records itself in the file
        inputBar->addAttachment (*attached);
    }

    if (folders > 0)
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::InfoIcon, "Folders are not sent",
                                             "Only files can be attached; the dropped folders were left out.");

    // The text goes back unchanged; only the attachments are new.
    chat->updateMessage (this, room.GetId(), pending->text);
    inputBar->resized();
    resized();
    repaint();
}

void KVChatTabWorkspaceView::filesDropped (const juce::StringArray& files, int, int)
{
    attachFiles (files);
}

void KVChatTabWorkspaceView::addRecipients()
{
    // The picker is modal: the view may go (its chat closed) while it is open.
    const juce::Component::SafePointer<KVChatTabWorkspaceView> view (this);
    // An empty result means the picker gave no answer, which differs from a list with nobody in
    // it.
    const auto picked = KVChatHooks::pickRecipients();
    if (! picked || view == nullptr)
        return;

    const auto before = dialogUsers.size();
    for (auto* user : *picked)
    {
        if (user == nullptr)
            continue;
        // Users are compared by ID, because two records at different addresses can stand for the
        // same person.
        const bool known = std::any_of (dialogUsers.begin(), dialogUsers.end(),
                                        [user] (KVUser* u) { return u != nullptr && u->GetId() == user->GetId(); });
        if (! known)
            dialogUsers.push_back (user);
    }

    // The list only grows here, so an equal size proves that nobody new was picked.
    if (dialogUsers.size() == before || composeBar == nullptr)
        return;

    // Someone was just added, so this means two or more. All chips are rebuilt, giving one per
    // user in list order. The array owns them, and the compose bar only shows them.
    if (dialogUsers.size() != 1)
    {
        dialogUserComponents.clear();
        for (auto* user : dialogUsers)
            composeBar->addAndMakeVisible (dialogUserComponents.add (new KVCTWVCBUserComponent (user->getDisplayName())));
    }
    composeBar->execute();
    composeBar->resized();
    composeBar->repaint();
}

void KVChatTabWorkspaceView::goBack()
{
    if (inputBar != nullptr)
        inputBar->getAttachmentView().clearAttachments();
    // From here on getRoomId no longer reports the room being left, and the workspace update below
    // already sees that.
    room = KVConversation();

    // JUCE hides the view at once and fades a snapshot of it, so the steps below don't wait for
    // the 350 ms.
    juce::Desktop::getInstance().getAnimator().fadeOut (this, 350);
    ChatManager::getInstance()->updateWorkspacesRegardingRooms();

    if (type != "workspace")
        KVChatHooks::hideSideMenu();

    if (type == "invite")
    {
        if (onInvitesBack)
            onInvitesBack();
    }
    else if (type == "brows")
    {
        if (auto* parent = getParentComponent())
            KVChatHooks::closeBrowseWorkspace (*parent);
    }
    else if (type == "workspace")
    {
        // The parent view deletes this nested one once this click has returned.
        juce::Component::SafePointer<KVChatTabWorkspaceView> parent (dynamic_cast<KVChatTabWorkspaceView*> (getParentComponent()));
        // The safe pointer is captured by value, so if the parent goes before the message is
        // delivered, the callback does nothing.
        juce::MessageManager::callAsync ([parent]
        {
            if (auto* p = parent.getComponent())
                p->recipientView.reset();
        });
        return;
    }

    if (auto* tab = dynamic_cast<KVLaunchWindowTabContentComponent*> (launchTab()))
        tab->SetProgressBarBounds();
}

void KVChatTabWorkspaceView::mouseUp (const juce::MouseEvent& e)
{
    // JUCE still reports the released button in the modifiers of a mouse-up, so this test accepts
    // left clicks on the title only.
    if (e.eventComponent == nullptr || e.eventComponent->getName() != "titleLabel" || ! e.mods.isLeftButtonDown())
        return;

    auto* projects = IProjectManager::GetManagerIfExists();
    if (projects == nullptr || projects->getProjectByID (room.GetProjectId()) == nullptr)
        return;

    auto* top = getTopLevelComponent();
    // The label's bounds are converted to window coordinates: a 200 by 20 label placed at 300, 40
    // in the window gives the area 300, 40, 200, 20.
    const auto area = top->getLocalArea (e.eventComponent, e.eventComponent->getLocalBounds());
    popupDialog = KVChatHooks::openProjectPopup (room.GetProjectId(), *this, area);
}
