#pragma once

#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/ui/projects/local/KVNewProjectMainView.h"
#include "client/ui/projects/wizards/KVAddNewVersionView.h"

/** The tab that turns project folders on disk into cloud projects ("New project"). */
class KVNewProjectTab : public KVLaunchWindowTabContentComponent
{
public:
    KVNewProjectTab();
    ~KVNewProjectTab() override;

    KVNewProjectMainView& getMainView() { return mainView; }
    /** The panel that asks for a version branch's name; hidden (no view of the tab shows it). */
    KVAddNewVersionView& getAddNewVersionView() { return addNewVersionView; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    KVNewProjectMainView mainView;
    KVAddNewVersionView addNewVersionView;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNewProjectTab)
};
