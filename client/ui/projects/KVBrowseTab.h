#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"

/** The tab of other users' public projects ("Browse"). */
class KVBrowseTab : public KVLaunchWindowTabContentComponent
{
public:
    KVBrowseTab();
    ~KVBrowseTab() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVBrowseTab)
};
