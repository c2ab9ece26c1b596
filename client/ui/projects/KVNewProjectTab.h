#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"

/** The tab that makes a cloud project from a local folder ("New project"). */
class KVNewProjectTab : public KVLaunchWindowTabContentComponent
{
public:
    KVNewProjectTab();
    ~KVNewProjectTab() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNewProjectTab)
};
