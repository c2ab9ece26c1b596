#include "client/ui/projects/wizards/KVNewServerProjectView.h"

#include "client/ui/kit/KVAppColours.h"

KVNewServerProjectView::KVNewServerProjectView()
{
    setName ("newServerProjectView");
}

KVNewServerProjectView::~KVNewServerProjectView() = default;

void KVNewServerProjectView::show (const juce::String& folder)
{
    path = folder;
    setVisible (true);
    toFront (true);
}

void KVNewServerProjectView::paint (juce::Graphics& g)
{
    g.fillAll (KVAppColours::TabContentBackground);
}
