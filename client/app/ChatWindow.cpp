#include "client/app/ChatWindow.h"

#include "client/app/KVLaunchWindow.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/KVMainWindows.h"
#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/comm/ChatManager.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/projects/KVBrowseTab.h"
#include "client/ui/projects/KVLoadProjectTab.h"

namespace
{
    /** The windows open now, in the order they were opened. Message thread. */
    juce::Array<ChatWindow*> openWindows;

    /** The content of the first layer's first bar's active tab when it is at that index. */
    juce::Component* activeMainTab (long index)
    {
        auto* window = dynamic_cast<KVLaunchWindow*> (KVMainWindows::launchWindow());
        auto* face = window != nullptr ? window->getInterface() : nullptr;
        auto* panel = face != nullptr ? face->getTabbedPanel() : nullptr;
        if (panel == nullptr || panel->getCurrentLayer() != 0 || panel->getNumBars() < 1)
            return nullptr;

        auto* bar = panel->getBar (0);
        if (bar == nullptr || (long) bar->getActiveTabButtonIndex() != index || bar->buttonByIndex ((unsigned long) index) == nullptr)
            return nullptr;

        return panel->GetContentComponent (0, index);
    }

    /** The projects tab when it is the active tab of the first layer's first bar. */
    KVLoadProjectTab* activeProjectsTab()
    {
        return dynamic_cast<KVLoadProjectTab*> (activeMainTab (1));
    }

    /** The browse tab when it is the active tab and shows a project's conversation. */
    KVBrowseTab* browseTabWithConversation()
    {
        auto* tab = dynamic_cast<KVBrowseTab*> (activeMainTab (2));
        if (tab == nullptr || ! tab->getWorkspaceView().isVisible() || tab->getWorkspaceView().getRoomId() == 0)
            return nullptr;
        return tab;
    }
}

ChatWindow::ChatWindow (juce::int64 roomId)
    : juce::DocumentWindow ("Chat", juce::Colours::white, juce::DocumentWindow::allButtons)
{
    openWindows.add (this);

    auto* view = new KVChatTabWorkspaceView();
    view->type = "wnd";
    view->setSize (700, 500);
    setContentOwned (view, true);
    view->execute();
    view->toDoAttachToConversation (ChatManager::getInstance()->GetRoomByID (roomId, false), true);

    setUsingNativeTitleBar (true);
    setResizable (true, false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

ChatWindow::~ChatWindow()
{
    openWindows.removeFirstMatchingValue (this);
    clearContentComponent();
}

void ChatWindow::closeAll()
{
    // A window closed by its button just before is deleted here too; its pending deletion
    // then finds it gone.
    while (! openWindows.isEmpty())
        delete openWindows.getLast();
}

ChatWindow* ChatWindow::open (juce::int64 roomId)
{
    return new ChatWindow (roomId);
}

juce::int64 ChatWindow::roomToOpen()
{
    if (auto* tab = activeProjectsTab())
    {
        const auto roomId = tab->GetWorkspaceRoomId();
        tab->CloseWorkspace();
        if (roomId != 0)
            return roomId;
    }

    // The conversation a person opened in the Browse tab moves into the window the same way.
    if (auto* browse = browseTabWithConversation())
    {
        const auto roomId = browse->getWorkspaceView().getRoomId();
        browse->closeWorckspace();
        return roomId;
    }

    if (auto* chat = ChatManager::getInstanceWithoutCreating())
        if (auto* general = chat->getGeneralWorkspace())
            return general->room.GetId();

    return 0;
}

void ChatWindow::closeButtonPressed()
{
    // The view goes first, then the window, after this click has returned.
    clearContentComponent();
    juce::Component::SafePointer<ChatWindow> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            delete self.getComponent();
    });
}

KVChatTabWorkspaceView* ChatWindow::getView() const
{
    return dynamic_cast<KVChatTabWorkspaceView*> (getContentComponent());
}
