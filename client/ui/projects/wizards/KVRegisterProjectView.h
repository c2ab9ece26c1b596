#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The wizard that registers a local folder as a new revision on a branch of a cloud project.
    Hidden until shown; it can open preselected on a project and a branch.
*/
class KVRegisterProjectView : public juce::Component
{
public:
    KVRegisterProjectView();
    ~KVRegisterProjectView() override;

    /** Opens on its first step. */
    void show();
    /** The project and branch the wizard opens on next. */
    void preselectProjectAndBranch (const juce::String& projectName, const juce::String& branchName);

    juce::String getPreselectedProject() const { return preselectedProject; }
    juce::String getPreselectedBranch() const  { return preselectedBranch; }

    void paint (juce::Graphics&) override;

private:
    juce::String preselectedProject, preselectedBranch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVRegisterProjectView)
};
