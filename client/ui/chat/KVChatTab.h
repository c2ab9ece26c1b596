#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"

/** A tab that hosts a chat workspace; the launch window has none. */
class KVChatTab : public KVLaunchWindowTabContentComponent
{
public:
    KVChatTab();
    ~KVChatTab() override;

    void linkWorkspace (unsigned long long roomId);
    unsigned long long getLinkedRoom() const { return linkedRoom; }

    void paint (juce::Graphics&) override;

private:
    unsigned long long linkedRoom = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVChatTab)
};
