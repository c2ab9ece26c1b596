/*
 * Supplies the neutral answers a tab content gives when it does not override them: clicks and
 * dropped files are ignored, and removal and swapping are refused. Calls about the player bar and
 * the progress bar are passed on to the panel, and do nothing until a panel has been set.
 */
#include "client/app/tabs/KVLaunchWindowTabContentComponent.h"

#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"

KVLaunchWindowTabContentComponent::KVLaunchWindowTabContentComponent()
{
    // A derived content must therefore paint its whole area, because JUCE does not draw what lies
    // behind an opaque component.
    setOpaque (true);
}

KVLaunchWindowTabContentComponent::~KVLaunchWindowTabContentComponent() = default;

void KVLaunchWindowTabContentComponent::sideButtonClicked (long) {}

bool KVLaunchWindowTabContentComponent::sideButtonRemoved (long)
{
    return false;
}

long KVLaunchWindowTabContentComponent::getNumDatas()
{
    // With 0 the panel's mouseDown refuses a drag from index 0 upwards.
    return 0;
}

bool KVLaunchWindowTabContentComponent::swap (long, long)
{
    return false;
}

void KVLaunchWindowTabContentComponent::filesDroppedOnButton (long, const juce::StringArray&) {}

int KVLaunchWindowTabContentComponent::getProgressBarY()
{
    return 0;
}

void KVLaunchWindowTabContentComponent::parentSizeChanged()
{
    // The panel also calls this directly after adding the content, when no size change has
    // happened to trigger it.
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

juce::Component* KVLaunchWindowTabContentComponent::getPlayerComponent()
{
    return tabbedPanelInterface != nullptr ? tabbedPanelInterface->getPlayerComponent() : nullptr;
}

void KVLaunchWindowTabContentComponent::SetProgressBarBounds()
{
    if (tabbedPanelInterface != nullptr)
        tabbedPanelInterface->SetProgressBarBounds();
}
