/*
 * Owns the item components of a software list and places them row by row, with a cell size and row
 * length that follow the owner view's mode. Adding an item gives it no position: fitToHeight()
 * computes the size from the number of items and then lays them out, so it has to run after the
 * list was filled or changed. Without an owner view the enabling layout applies.
 */
#include "client/ui/projects/browse/softwares/KVSoftwaresItemsContainer.h"

#include "client/ui/projects/browse/softwares/KVSoftwareItemComponent.h"

namespace
{
    constexpr int filterCell = 16, filterRow = 8, enablingCell = 38;
}

KVSoftwaresItemsContainer::KVSoftwaresItemsContainer (ISoftwareViewComponent* owner) : view (owner) {}

KVSoftwaresItemsContainer::~KVSoftwaresItemsContainer()
{
    clear (false);
}

ISoftwareViewComponent::Mode KVSoftwaresItemsContainer::mode() const
{
    return view != nullptr ? view->getMode() : ISoftwareViewComponent::enabling;
}

int KVSoftwaresItemsContainer::cellSize() const
{
    return mode() == ISoftwareViewComponent::filter ? filterCell : enablingCell;
}

int KVSoftwaresItemsContainer::rowLength() const
{
    return mode() == ISoftwareViewComponent::filter ? filterRow : juce::jmax (1, getWidth() / enablingCell);
}

void KVSoftwaresItemsContainer::clear (bool withAddButton)
{
    for (int i = items.size(); --i >= 0;)
        items.remove (i);

    if (withAddButton && mode() != ISoftwareViewComponent::filter)
        showAddSoftwareButton();
}

void KVSoftwaresItemsContainer::addSoftware (const KVSoftware& program, bool selected)
{
    if (program.GetId() <= 0)
        return;

    auto* item = new KVSoftwareItemComponent (view, program);
    if (mode() == ISoftwareViewComponent::filter)
    {
        item->setSelectable (true);
        item->setSelected (selected);
    }
    addAndMakeVisible (item);
    items.add (item);
}

void KVSoftwaresItemsContainer::showAddSoftwareButton()
{
    auto* item = new KVSoftwareItemComponent (view);
    addAndMakeVisible (item);
    items.insert (0, item);
}

void KVSoftwaresItemsContainer::fitToHeight (long height)
{
    if (height <= 0)
        return;

    if (mode() == ISoftwareViewComponent::filter)
    {
        // Rounds up to whole rows: 9 items give (9 + 7) / 8 = 2 rows, and an empty grid still
        // keeps one.
        const int rows = juce::jmax (1, (items.size() + filterRow - 1) / filterRow);
        setSize (filterRow * pitch(), rows * pitch());
    }
    else
    {
        const int rows = juce::jmax (1, (int) height / enablingCell);
        // A height of 38 means one row, so 5 items take 5 columns and a width of 5 * 42 = 210,
        // from which rowLength() gets 210 / 38 = 5 back.
        const int columns = (items.size() + rows - 1) / rows;
        setSize (pitch() * columns, (int) height);
    }
    // setSize() lays out the items only when the size changes; this call also places new items
    // that fit the old size.
    resized();
}

void KVSoftwaresItemsContainer::resized()
{
    const int length = rowLength();
    const int cell = cellSize();
    for (int k = 0; k < items.size(); ++k)
        items[k]->setBounds ((k % length) * pitch(), (k / length) * pitch(), cell, cell);
}
