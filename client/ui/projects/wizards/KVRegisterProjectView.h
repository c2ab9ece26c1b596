#pragma once

#include "client/ui/projects/wizards/KVWizardPanel.h"

class KVNPSpecifyPathForProjectFrame;
class KVNPChooseKVProjectFrame;
class KVNPTitleDescriptionFrame;
class KVNSPFinishFrame;

/**
    The wizard that registers a local folder as a new revision on a branch of a cloud project:
    the folder, the project and its branch (or a new branch's name), the revision's title and
    comment, and Finish, which finds or creates the branch and starts the push.

    Hidden until shown; it can open preselected on a project and a branch. A new branch is
    created on a worker thread while the wizard's buttons are disabled; the push starts only
    once the server gave the branch an id, and always on the project chosen by id, looked up
    again at Finish.
*/
class KVRegisterProjectView : public KVWizardPanel
{
public:
    enum Step { pathStep = 0, projectStep, titleStep, finishStep };

    KVRegisterProjectView();
    ~KVRegisterProjectView() override;

    /** Opens on its first step; values and frame contents stay as they were. */
    void show();
    /** The project and branch the project step takes, once the path step passes. */
    void preselectProjectAndBranch (const juce::String& projectName, const juce::String& branchName);

    juce::String getPreselectedProject() const { return preselectedProject; }
    juce::String getPreselectedBranch() const  { return preselectedBranch; }

    void buttonClicked (juce::Button*) override;

    /** Whether a new branch is being created on the server right now. */
    bool isCreatingBranch() const { return creatingBranch; }

    KVNPSpecifyPathForProjectFrame& getPathFrame();
    KVNPChooseKVProjectFrame& getChooseFrame();
    KVNPTitleDescriptionFrame& getTitleFrame();
    KVNSPFinishFrame& getFinishFrame();

private:
    void next();
    void back();
    void cancel();
    void finish();

    bool passPathStep();
    bool passProjectStep();
    bool passTitleStep();

    /** Starts the push of the collected folder to the branch and closes the wizard. */
    void pushToBranch (int branchId);
    void branchCreated (int branchId);
    void showError();
    void setButtonsEnabled (bool enabled);

    juce::String preselectedProject, preselectedBranch;
    bool creatingBranch = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVRegisterProjectView)
};
