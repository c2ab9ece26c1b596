#pragma once

#include <juce_events/juce_events.h>

/**
    The chat service. This build holds no rooms yet: the conversation views and the room
    polling come with the chat issue. The application creates nothing here; it only deletes
    the service at shutdown in its place of the order.
*/
class ChatManager : public juce::ActionBroadcaster,
                    private juce::DeletedAtShutdown
{
public:
    ChatManager() = default;
    ~ChatManager() override { clearSingletonInstance(); }

    JUCE_DECLARE_SINGLETON (ChatManager, false)

private:
    JUCE_DECLARE_NON_COPYABLE (ChatManager)
};
