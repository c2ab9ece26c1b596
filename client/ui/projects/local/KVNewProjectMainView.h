#pragma once

#include "client/projects/ProjectScanner.h"
#include "client/ui/kit/KVViewForEmptyScreenComponent.h"
#include "client/ui/kit/buttons/KVTextIconButton.h"
#include "client/ui/projects/local/KVNewProjectProjectsTableList.h"
#include "client/ui/projects/wizards/KVNewServerProjectView.h"
#include "client/ui/projects/wizards/KVRegisterProjectView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KVLaunchWindowTabContentComponent;

/**
    The body of the "New project" tab: the buttons that register a folder as a revision,
    start a cloud project from scratch and edit the scan folders, the table of the project
    folders on disk, a placeholder over the table while it has no rows, and the two wizards,
    hidden until used.
*/
class KVNewProjectMainView : public juce::Component,
                             public juce::Button::Listener,
                             public KVViewForEmptyScreenComponent::Listener,
                             public ProjectScanner::Listener,
                             public KVNewProjectProjectsTableList::Listener,
                             public juce::ActionListener
{
public:
    static const juce::String searchingText, watchingOffText, watchingOffButton, noResultText, noResultButton;

    KVNewProjectMainView();
    ~KVNewProjectMainView() override;

    /** The main view below the component, or null. */
    static KVNewProjectMainView* findIn (juce::Component& root);

    void updateEmptyScreen();
    void createProject (juce::String path);
    void SetTabContentComponentToProjectsListBox (KVLaunchWindowTabContentComponent* tab);
    void setTableVisibility (bool visible);

    KVNewProjectProjectsTableList& getTable()          { return *table; }
    KVViewForEmptyScreenComponent& getPlaceholder()    { return placeholder; }
    KVRegisterProjectView& getRegisterWizard()         { return registerWizard; }
    KVNewServerProjectView& getNewProjectWizard()      { return newProjectWizard; }
    KVTextIconButton& getRegisterButton()              { return registerButton; }
    KVTextIconButton& getStartButton()                 { return startButton; }
    KVTextIconButton& getOptionsButton()               { return optionsButton; }

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void KVNewProjectProjectsTableListChanged (KVNewProjectProjectsTableList*) override;
    void broadCastFoundPaths (const juce::StringArray& paths) override;
    void actionListenerCallback (const juce::String& message) override;
    void emptyScreenButtonClicked (juce::Button*) override;

private:
    std::unique_ptr<KVNewProjectProjectsTableList> table;
    KVViewForEmptyScreenComponent placeholder;
    KVTextIconButton registerButton, startButton, optionsButton;
    KVNewServerProjectView newProjectWizard;
    KVRegisterProjectView registerWizard;
    juce::String currentEmptyText, currentButtonText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNewProjectMainView)
};
