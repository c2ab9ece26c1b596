#include "client/app/KVViewHooks.h"

#include "client/app/KVLaunchWindow.h"
#include "client/app/KVLWMenuForMessagesComponent.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/KVMainWindows.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/comm/KVNotificationsListComponent.h"
#include "client/ui/chat/KVChatHooks.h"
#include "client/ui/chat/invites/KVInviteSendDialog.h"
#include "client/ui/dialogs/KVAddScanDirDialog.h"
#include "client/ui/projects/KVProjectViewHooks.h"

namespace
{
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
        list->setTabContent (dynamic_cast<KVLaunchWindowTabContentComponent*> (&owner));
        auto* shown = list.get();
        return KVChatHooks::NotificationList { std::move (list), [shown] { return shown->getNumRows(); } };
    });

    KVChatHooks::setSideMenuRoom ([] (const KVConversation& room) { KVLWMenuForMessagesComponent::getInstance()->addButton (room); });
    KVChatHooks::setSideMenuHider ([]
    {
        if (auto* menu = KVLWMenuForMessagesComponent::getInstanceWithoutCreating())
            menu->hide();
    });

    KVProjectViewHooks::setScanFolderDialogRunner ([] { KVAddScanDirDialog::show(); });

    KVProjectViewHooks::setInviteDialogRunner ([] (const juce::String& projectName)
    {
        KVInviteSendDialog dialog;
        dialog.setActiveProject (projectName);
        dialog.runModalLoop();
    });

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

void KVViewHooks::remove()
{
    KVChatHooks::setNotificationListFactory ({});
    KVChatHooks::setSideMenuRoom ({});
    KVChatHooks::setSideMenuHider ({});
    KVProjectViewHooks::setScanFolderDialogRunner ({});
    KVProjectViewHooks::setInviteDialogRunner ({});
    KVProjectViewHooks::setProjectCountReporter ({});
}
