/*
 * Places the project content in the tab and covers it with the empty screen while there are no
 * projects. resized decides both the bounds and whether the empty screen shows, so it is called
 * again after a project update and after the workspace closes. linkProject passes the request on
 * to the list inside the content.
 */
#include "client/ui/projects/KVLoadProjectTab.h"

#include "client/projects/ProjectManager.h"
#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVTabIcons.h"
#include "client/ui/projects/tree/KVLoadProjectHeaderBar.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "client/ui/projects/tree/KVProjectRowImages.h"

void KVLoadProjectTab::CSplitterLookAndFeel::drawStretchableLayoutResizerBar (juce::Graphics& g, int width, int height,
                                                                              bool isVerticalBar, bool, bool)
{
    g.fillAll (KVAppColours::TabBarBackground);
    // A horizontal bar gets the background only; the dots belong to a vertical one.
    if (! isVerticalBar)
        return;

    const auto dots = KVProjectRowImages::splitterDots();
    if (dots.isValid())
        g.drawImageAt (dots, (width - dots.getWidth()) / 2, (height - dots.getHeight()) / 2);
}

KVLoadProjectTab::KVLoadProjectTab()
{
    buttonText = "Load project";
    buttonImage = KVTabIcons::loadProject();

    // The sizes are minimum, maximum and preferred: positive values are pixels, negative ones
    // shares of the total width, so -0.5 asks for 500 of 1000 pixels.
    layout.setItemLayout (0, 350, -1.0, -0.5);
    layout.setItemLayout (1, 12, 12, 12);
    layout.setItemLayout (2, 300, -1.0, -0.5);

    emptyScreen.setText ("You don't have any cloud project yet, start \n tracking some files");
    emptyScreen.setButtonText ("Start tracking");
    emptyScreen.setCentredIcon (KVTabIcons::loadProject());
    // Keeps the screen above the content, a sibling that covers the same area.
    emptyScreen.setAlwaysOnTop (true);

    IProjectManager::GetManager()->addActionListener (this);
    addAndMakeVisible (content);
    addAndMakeVisible (emptyScreen);
}

KVLoadProjectTab::~KVLoadProjectTab()
{
    if (auto* service = IProjectManager::GetManagerIfExists())
        service->removeActionListener (this);
    workspace.reset();
    resizerBar.reset();
}

bool KVLoadProjectTab::linkProject (unsigned long long projectId)
{
    // Stored first, so the id is kept even when the list does not show the project.
    lastLinkedProject = projectId;
    auto* list = content.getProjectList();
    return list != nullptr && list->linkProject (projectId);
}

void KVLoadProjectTab::setEmptyScreenButtonListener (KVViewForEmptyScreenComponent::Listener* listener)
{
    if (listener != nullptr)
        emptyScreen.addListener (listener);
}

juce::int64 KVLoadProjectTab::GetWorkspaceRoomId() const
{
    // No view of the client places a chat workspace here yet.
    return 0;
}

void KVLoadProjectTab::CloseWorkspace()
{
    if (workspace == nullptr)
        return;
    // resized chooses its layout by these two pointers, so they are cleared before it gives the
    // content the whole tab.
    resizerBar.reset();
    workspace.reset();
    resized();
}

int KVLoadProjectTab::getProgressBarY()
{
    if (auto* header = content.getHeaderBar())
        return header->getBottom();
    return 45;
}

void KVLoadProjectTab::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

void KVLoadProjectTab::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::LoadProjectTabContentBackground);
}

void KVLoadProjectTab::resized()
{
    emptyScreen.setBounds (getLocalBounds());
    emptyScreen.setVisible (ProjectManager::getInstance()->accessProjectList().empty());

    if (workspace != nullptr && resizerBar != nullptr)
    {
        juce::Component* parts[] = { &content, resizerBar.get(), workspace.get() };
        // false puts the parts side by side, true also gives them the full height.
        layout.layOutComponents (parts, 3, 0, 0, getWidth(), getHeight(), false, true);
    }
    else
    {
        content.setBounds (getLocalBounds());
    }
}

void KVLoadProjectTab::actionListenerCallback (const juce::String& message)
{
    // The layout call is what shows or hides the empty screen once the project list has changed.
    if (message == "ProjectUpdateFinished")
        resized();
}
