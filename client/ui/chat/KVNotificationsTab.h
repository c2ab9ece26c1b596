#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"

/** The tab of the server's notifications ("Notifications"). */
class KVNotificationsTab : public KVLaunchWindowTabContentComponent
{
public:
    KVNotificationsTab();
    ~KVNotificationsTab() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNotificationsTab)
};
