/*
 * Joins the header bar to the project list. A change in the bar reaches this component as a
 * listener, which asks the list to reload; while rebuilding, the list calls back here for the
 * search text and the list-by bits.
 */
#include "client/ui/projects/tree/KVLoadProjectTabContent.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"
#include "client/ui/projects/tree/KVLoadProjectHeaderBar.h"
#include "client/ui/projects/tree/KVProjectList.h"

KVLoadProjectTabContent::KVLoadProjectTabContent (KVLaunchWindowTabContentComponent& tab)
{
    headerBar = std::make_unique<KVLoadProjectHeaderBar>();
    headerBar->addListenerToSearchText (*this);
    headerBar->addListenerToListComboBox (*this);
    addAndMakeVisible (*headerBar);

    // Id 0 selects the all-projects mode. The list must stay a direct child, as it finds the
    // filters by casting its parent component.
    projectList = std::make_unique<KVProjectList> (0);
    projectList->setTabContent (&tab);
    addAndMakeVisible (*projectList);
}

KVLoadProjectTabContent::~KVLoadProjectTabContent()
{
    projectList.reset();
    headerBar.reset();
}

juce::String KVLoadProjectTabContent::GetHeaderBarSearchText() const
{
    return headerBar != nullptr ? headerBar->getSearchText() : juce::String();
}

juce::int64 KVLoadProjectTabContent::GetHeaderBarListSelectedItem() const
{
    return headerBar != nullptr ? headerBar->getSelectedListItem() : 0;
}

void KVLoadProjectTabContent::textEditorTextChanged (juce::TextEditor&)
{
    // Before its first load the list ignores this call, but no text is lost: that load reads the
    // field itself.
    if (projectList != nullptr)
        projectList->ReloadProjects();
}

void KVLoadProjectTabContent::comboBoxChanged (KVMulticheckedComboBox*)
{
    if (projectList != nullptr)
        projectList->ReloadProjects();
}

void KVLoadProjectTabContent::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::LoadProjectTabContentBackground);
}

void KVLoadProjectTabContent::resized()
{
    headerBar->setBounds (0, 0, getWidth(), 45);
    projectList->setBounds (0, 46, getWidth(), getHeight() - 45);
}
