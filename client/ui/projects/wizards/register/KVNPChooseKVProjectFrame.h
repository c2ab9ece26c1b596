#pragma once

#include "client/ui/kit/lists/KVCheckedListBox.h"
#include "client/ui/projects/wizards/KVNSPFrameInterface.h"

/**
    The register wizard's project step: one of the user's cloud projects (checked in a list)
    and one of its branches, or the name of a new branch.

    The checked project is kept by its id from the moment the user checks it: a reload of the
    project list that moves, drops or adds rows never turns the choice into another project.
    A project that has left the list counts as no choice.
*/
class KVNPChooseKVProjectFrame : public KVNSPFrameInterface,
                                 public juce::ComboBox::Listener,
                                 public juce::ActionListener
{
public:
    KVNPChooseKVProjectFrame();
    ~KVNPChooseKVProjectFrame() override;

    /** The checked project's id; -1 when none is checked or it is no longer in the list. */
    juce::int64 getProjectId() const;
    /** The new branch's name while "Create a new branch" is on, else the chosen branch's. */
    juce::String getBranchName() const;

    /** Checks the first project of that exact name; nothing when there is none. */
    void selectProjectByName (const juce::String& title);
    /** Chooses the first branch of that exact name; nothing when there is none. */
    void selectBranchByName (const juce::String& name);
    /** The checked project's branches as the combo box's items (names, ids). */
    void fillBranchList();

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void resetData() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void actionListenerCallback (const juce::String& message) override;

    KVCheckedListBox& getProjectList()       { return projectList; }
    juce::ComboBox& getBranchComboBox()      { return branchComboBox; }
    juce::ToggleButton& getNewBranchToggle() { return newBranchToggle; }
    juce::TextEditor& getVersionNameEditor() { return versionNameEditor; }

private:
    /** Checks the row that shows the kept project now (none when it left the list). */
    void followCheckedProject();
    void listenToProjects (bool listen);

    juce::Label descriptionLabel;
    juce::ToggleButton newBranchToggle { "Create a new branch" };
    juce::TextEditor versionNameEditor;
    KVCheckedListBox projectList;
    juce::ComboBox branchComboBox;
    juce::int64 checkedProjectId = -1;
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVNPChooseKVProjectFrame)
};
