/*
 * Fills the tab with the main view and stacks a hidden version panel over the same area; painting
 * also passes the tab's alpha on to the main view.
 */
#include "client/ui/projects/KVNewProjectTab.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVTabIcons.h"

KVNewProjectTab::KVNewProjectTab()
{
    buttonText = "New project";
    buttonImage = KVTabIcons::newProject();
    mainView.SetTabContentComponentToProjectsListBox (this);
    addAndMakeVisible (mainView);
    // addChildComponent leaves the panel invisible; added last, it lies above mainView once shown.
    addChildComponent (addNewVersionView);
}

KVNewProjectTab::~KVNewProjectTab() = default;

void KVNewProjectTab::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);

    // The launch window fades a tab in through its alpha: the table follows it.
    const float alpha = getAlpha();
    mainView.setTableVisibility (alpha != 0.0f);
    // At alpha 0 mainView keeps its last non-zero alpha.
    if (alpha != 0.0f)
        mainView.setAlpha (alpha);
}

void KVNewProjectTab::resized()
{
    mainView.setBounds (getLocalBounds());
    addNewVersionView.setBounds (getLocalBounds());
}

void KVNewProjectTab::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}
