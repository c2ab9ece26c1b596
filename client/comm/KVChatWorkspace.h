#pragma once

#include "client/model/records/KVConversation.h"

#include <juce_core/juce_core.h>

class ChatFileDownloaderTask;
class ChatRoom;
class KVChatWorkspaceMessage;
class ProjectPushPullTask;

/**
    What the chat service needs of an open conversation view: the room it shows (id 0 when
    none), its kind ("brows", "invite", "wnd", "LoadProjects", "workspace" or "inbox"), and the
    calls by which the service pushes room changes, pending messages and downloads to it.
    All calls arrive on the message thread.
*/
class KVChatWorkspace
{
public:
    virtual ~KVChatWorkspace() = default;

    virtual void hideLoadingIndicator() {}
    virtual void eraseTask (ChatFileDownloaderTask* task) = 0;
    virtual void completePullTask (ProjectPushPullTask* task) = 0;
    virtual void addTask (ChatFileDownloaderTask* task) = 0;
    virtual void updateMessage (KVChatWorkspaceMessage* message) = 0;
    virtual void updateRoom (ChatRoom* room) = 0;

    KVConversation room;
    juce::String type;
};
