/*
 * Passes painting straight through to the owner and, on the side, keeps a list of components
 * registered as repainting heavily. A connector listens to one component, registers it with the
 * nearest proxy at or above it, and repeats the search when the parent hierarchy changes.
 */
#include "plugin/ui/kit/ComponentUIProxy.h"

#include <algorithm>

ComponentUIProxy::ComponentUIProxy (juce::Component& ownerComponent) : owner (ownerComponent) {}

ComponentUIProxy::~ComponentUIProxy() = default;

void ComponentUIProxy::registerHeavilyRepaintingComponent (juce::Component* component)
{
    const auto found = std::find_if (heavilyRepaintingComponents.begin(), heavilyRepaintingComponents.end(),
                                     [component] (const auto& info) { return info.component == component; });

    if (found == heavilyRepaintingComponents.end())
        heavilyRepaintingComponents.push_back ({ component, false });
}

void ComponentUIProxy::unregisterHeavilyRepaintingComponent (juce::Component* component)
{
    const auto found = std::find_if (heavilyRepaintingComponents.begin(), heavilyRepaintingComponents.end(),
                                     [component] (const auto& info) { return info.component == component; });

    if (found != heavilyRepaintingComponents.end())
        heavilyRepaintingComponents.erase (found);
}

void ComponentUIProxy::paint (juce::Graphics& g)
{
    owner.paintEntireComponent (g, false);
}

// Nothing is cached here, so true lets the normal repaint go on; false would stop it.
bool ComponentUIProxy::invalidateAll()
{
    return true;
}

bool ComponentUIProxy::invalidate (const juce::Rectangle<int>&)
{
    return true;
}

void ComponentUIProxy::releaseResources() {}

//==============================================================================
using Connector = ComponentUIProxy::HeavilyRepaintingComponentConnector;

Connector* Connector::createConnectorForComponent (juce::Component* component)
{
    if (component == nullptr)
        return nullptr;

    return new HeavilyRepaintingComponentConnector (component);
}

Connector::HeavilyRepaintingComponentConnector (juce::Component* c) : component (c)
{
    findCacheAndRegister (component);
    component->addComponentListener (this);
}

Connector::~HeavilyRepaintingComponentConnector()
{
    component->removeComponentListener (this);

    // The weak reference is null if the proxy went first.
    if (proxy != nullptr)
        proxy->unregisterHeavilyRepaintingComponent (component);
}

void Connector::findCacheAndRegister (juce::Component* c)
{
    ComponentUIProxy* found = nullptr;

    for (auto* walker = c; walker != nullptr && found == nullptr; walker = walker->getParentComponent())
        found = dynamic_cast<ComponentUIProxy*> (walker->getCachedComponentImage());

    // Equality also covers no proxy before and none now. Past this point the old proxy is left
    // before the new one is joined, so this connector never keeps two entries.
    if (found == proxy.get())
        return;

    if (proxy != nullptr)
        proxy->unregisterHeavilyRepaintingComponent (c);

    proxy = found;

    if (proxy != nullptr)
        proxy->registerHeavilyRepaintingComponent (c);
}

void Connector::componentParentHierarchyChanged (juce::Component&)
{
    findCacheAndRegister (component);
}

void Connector::componentBeingDeleted (juce::Component& c)
{
    // The destructor runs while the component can still drop its listener; no member may be
    // touched after the delete.
    if (&c == component)
        delete this;
}
