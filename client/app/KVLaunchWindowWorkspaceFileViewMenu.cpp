/*
 * Paints a plain background panel, created on first request through a singleton accessor.
 */
#include "client/app/KVLaunchWindowWorkspaceFileViewMenu.h"

#include "client/ui/kit/KVAppColours.h"

JUCE_IMPLEMENT_SINGLETON (KVLaunchWindowWorkspaceFileViewMenu)

KVLaunchWindowWorkspaceFileViewMenu::KVLaunchWindowWorkspaceFileViewMenu()
{
    setName ("workspaceFileViewMenu");
}

KVLaunchWindowWorkspaceFileViewMenu::~KVLaunchWindowWorkspaceFileViewMenu()
{
    // A plain delete bypasses deleteInstance(), so the shared pointer must be reset here.
    clearSingletonInstance();
}

void KVLaunchWindowWorkspaceFileViewMenu::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabBarBackground);
}
