#include "client/app/StatusItem.h"

JUCE_IMPLEMENT_SINGLETON (StatusItem)

StatusItem::StatusItem() = default;

StatusItem::~StatusItem()
{
    clearSingletonInstance();
}

void StatusItem::setUpToDate (bool state)
{
    upToDate.store (state);
}

void StatusItem::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
}
