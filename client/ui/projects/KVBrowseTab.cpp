#include "client/ui/projects/KVBrowseTab.h"

#include "client/ui/kit/KVAppColours.h"
#include "client/ui/kit/KVPlaceholderNote.h"
#include "client/ui/kit/KVTabIcons.h"

KVBrowseTab::KVBrowseTab()
{
    buttonText = "Browse";
    buttonImage = KVTabIcons::browse();
}

KVBrowseTab::~KVBrowseTab() = default;

void KVBrowseTab::paint (juce::Graphics& g)
{
    KVPlaceholderNote::paint (g, getLocalBounds(), KVAppColours::BrowseTabContentBackground, "Browse",
                              "Public projects of other users will be shown here as tiles.");
}
