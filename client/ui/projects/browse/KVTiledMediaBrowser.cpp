/*
 * Scrolls the tile grid and passes tiles, listener and tags panel on to the container inside the
 * viewport. Neither the viewport nor this class deletes a tags panel; it is only added and removed
 * as a child.
 */
#include "client/ui/projects/browse/KVTiledMediaBrowser.h"

#include "client/ui/library/tags/KVTagsPanel.h"

KVTiledMediaBrowser::KVTiledMediaBrowser()
{
    viewport.setViewedComponent (&container, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

KVTiledMediaBrowser::~KVTiledMediaBrowser()
{
    if (itemListener != nullptr)
        container.removeListener (itemListener);
    viewport.setViewedComponent (nullptr, false);
}

void KVTiledMediaBrowser::addNewItem (KVTiledMediaBrowserItem* item)
{
    container.addNewItem (item);
}

void KVTiledMediaBrowser::updatePositions()
{
    // The explicit second call is needed: a tile that joins a half-filled row leaves the size
    // unchanged, and then the container's resized() does not run.
    container.changeHeight (container.getWidth(), 0, 0);
    container.updatePositions();
}

void KVTiledMediaBrowser::setBrowserItemListener (KVTiledMediaBrowserItem::Listener* listener)
{
    if (itemListener != nullptr)
        container.removeListener (itemListener);

    itemListener = listener;

    // The container passes the listener to the tiles it holds now; a tile added later copies those
    // of the first tile.
    if (itemListener != nullptr)
        container.addListener (itemListener);
}

void KVTiledMediaBrowser::addTagsPanel (KVTagsPanel* panel)
{
    while (auto* old = container.getTagsPanel())
        container.removeChildComponent (old);

    if (panel != nullptr)
        container.addChildComponent (panel, -1);
}

void KVTiledMediaBrowser::clearItems()
{
    // The container's clearItems() drops every child, so the panel is taken out first and put back
    // afterwards.
    auto* panel = container.getTagsPanel();
    if (panel != nullptr)
        container.removeChildComponent (panel);

    container.clearItems();
    addTagsPanel (panel);
}

void KVTiledMediaBrowser::resized()
{
    auto& bar = viewport.getVerticalScrollBar();
    // Read before setBounds(), which makes the viewport update its scroll bar.
    const auto visible = bar.getCurrentRange();
    const double oldHeight = container.getHeight();
    const int w = getWidth(), h = getHeight();

    viewport.setBounds (getLocalBounds());
    container.changeHeight (h < oldHeight ? w - viewport.getScrollBarThickness() : w, 0, 0);
    const double newHeight = container.getHeight();

    // Nothing was laid out before, so there is no position to keep and no height to divide by.
    if (oldHeight == 0)
        return;

    // Keep the middle of what was visible at the same relative height of the grid.
    bar.setRangeLimits (0.0, newHeight, juce::dontSendNotification);
    // Example: 200 to 600 visible of 1000 has its middle at 400; at a new height of 800 that
    // becomes 320, so a view 400 high starts at 120.
    double start = (visible.getStart() + visible.getEnd()) / 2.0 / oldHeight * newHeight - h / 2.0;
    start = juce::jmax (0.0, start);
    start = juce::jmin (newHeight - h, start);
    bar.setCurrentRange (start, (double) h, juce::sendNotificationSync);
    viewport.scrollBarMoved (&bar, start);
}
