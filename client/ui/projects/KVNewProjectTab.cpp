#include "client/ui/projects/KVNewProjectTab.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVPlaceholderNote.h"
#include "client/ui/kit/KVTabIcons.h"

KVNewProjectTab::KVNewProjectTab()
{
    buttonText = "New project";
    buttonImage = KVTabIcons::newProject();
}

KVNewProjectTab::~KVNewProjectTab() = default;

void KVNewProjectTab::paint (juce::Graphics& g)
{
    KVPlaceholderNote::paint (g, getLocalBounds(), KVAppColours::TabContentBackground, "New project",
                              "The music-program projects found on this computer, ready to become cloud projects, will be listed here.");
}
