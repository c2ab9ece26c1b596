#pragma once

#include "client/ui/chat/KVInvitesTab.h"
#include "client/ui/chat/KVNotificationsTab.h"
#include "client/ui/kit/KVViewForEmptyScreenComponent.h"
#include "client/ui/library/KVSamplesTab.h"
#include "client/ui/projects/KVBrowseTab.h"
#include "client/ui/projects/KVLoadProjectTab.h"
#include "client/ui/projects/KVNewProjectTab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KVLaunchWindowHeaderBar;
class KVLaunchWindowTabBarButton;
class KVLaunchWindowTabbedPanel;

/**
    The content of the launch window: the header bar above the tabbed panel, and every tab of
    the window. Layer 0 holds "New project", "Load project", "Browse", the "Sound Library"
    command button, "Invites" and "Notifications"; layer 1, which "Sound Library" opens,
    holds the samples tab and the sound library's side buttons (the user's side-bar folders
    from the local database, or the five defaults).
*/
class KVLaunchWindowInterface : public juce::Component,
                                public juce::Button::Listener,
                                public KVViewForEmptyScreenComponent::Listener
{
public:
    /** The side buttons of the sound library when the side-bar table yields none. */
    static const juce::StringArray& defaultSideButtons();

    KVLaunchWindowInterface();
    ~KVLaunchWindowInterface() override;

    void resized() override;
    void paint (juce::Graphics&) override {}

    void buttonClicked (juce::Button*) override;
    void emptyScreenButtonClicked (juce::Button*) override;

    KVLaunchWindowTabbedPanel* getTabbedPanel() const   { return tabbedPanel.get(); }
    KVLaunchWindowHeaderBar* getHeaderBar() const       { return headerBar.get(); }
    KVLaunchWindowTabBarButton* getSoundLibraryButton() const { return soundLibraryButton; }

    KVLoadProjectTab& getLoadProjectTab()     { return loadProjectTab; }
    KVNotificationsTab& getNotificationsTab() { return notificationsTab; }
    KVBrowseTab& getBrowseTab()               { return browseTab; }
    KVInvitesTab& getInvitesTab()             { return invitesTab; }
    KVNewProjectTab& getNewProjectTab()       { return newProjectTab; }
    KVSamplesTab& getSamplesTab()             { return samplesTab; }

private:
    void addMainTab (long layer, KVLaunchWindowTabContentComponent& tab);
    void addSideButtons (long layer);

    std::unique_ptr<KVLaunchWindowHeaderBar> headerBar;
    std::unique_ptr<KVLaunchWindowTabbedPanel> tabbedPanel;
    KVLaunchWindowTabBarButton* soundLibraryButton = nullptr;   // owned by its bar

    // Destroyed in reverse order before the panel and the header: samples first.
    KVLoadProjectTab loadProjectTab;
    KVNotificationsTab notificationsTab;
    KVBrowseTab browseTab;
    KVInvitesTab invitesTab;
    KVNewProjectTab newProjectTab;
    KVSamplesTab samplesTab { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVLaunchWindowInterface)
};
