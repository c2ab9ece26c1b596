#include "client/ui/projects/KVLoadProjectTab.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVTabIcons.h"

KVLoadProjectTab::KVLoadProjectTab()
{
    buttonText = "Load project";
    buttonImage = KVTabIcons::loadProject();

    emptyScreen.setCentredIcon (KVTabIcons::loadProject());
    emptyScreen.setText ("Your cloud projects will be listed here. Let the client find the projects on this computer:");
    emptyScreen.setButtonText ("Scan for projects");
    addAndMakeVisible (emptyScreen);
}

KVLoadProjectTab::~KVLoadProjectTab() = default;

bool KVLoadProjectTab::linkProject (unsigned long long projectId)
{
    // No project list yet, so no project can be selected.
    lastLinkedProject = projectId;
    return false;
}

void KVLoadProjectTab::setEmptyScreenButtonListener (KVViewForEmptyScreenComponent::Listener* listener)
{
    emptyScreen.addListener (listener);
}

void KVLoadProjectTab::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::LoadProjectTabContentBackground);
}

void KVLoadProjectTab::resized()
{
    emptyScreen.setBounds (getLocalBounds());
}
