#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The chat side menu of the launch window (the rooms of the messages tab). The room buttons
    come with the chat views; until then the menu is an empty side bar that the application
    deletes at shutdown in its place of the order.
*/
class KVLWMenuForMessagesComponent : public juce::Component
{
public:
    /** The menu, made on first use on the message thread. */
    static KVLWMenuForMessagesComponent* getInstance();
    static KVLWMenuForMessagesComponent* getInstanceWithoutCreating()  { return instance; }
    static void deleteInstance();

    ~KVLWMenuForMessagesComponent() override;

private:
    KVLWMenuForMessagesComponent() = default;
    static KVLWMenuForMessagesComponent* instance;
};
