#include "client/ui/projects/wizards/KVRegisterProjectView.h"

#include "client/ui/kit/KVAppColours.h"

KVRegisterProjectView::KVRegisterProjectView()
{
    setName ("registerManProject");
}

KVRegisterProjectView::~KVRegisterProjectView() = default;

void KVRegisterProjectView::show()
{
    setVisible (true);
    toFront (true);
}

void KVRegisterProjectView::preselectProjectAndBranch (const juce::String& projectName, const juce::String& branchName)
{
    preselectedProject = projectName;
    preselectedBranch = branchName;
}

void KVRegisterProjectView::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}
