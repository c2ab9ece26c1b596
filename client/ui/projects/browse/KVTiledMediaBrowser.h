#pragma once

#include "client/ui/projects/browse/KVTiledMediaBrowserContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KVTagsPanel;

/**
    The scrolling frame of the tile grid: a viewport over the container with a vertical scroll
    bar only. When its width changes, the middle of the visible part stays at the same relative
    height of the grid.
*/
class KVTiledMediaBrowser : public juce::Component
{
public:
    KVTiledMediaBrowser();
    ~KVTiledMediaBrowser() override;

    void addNewItem (KVTiledMediaBrowserItem* item);
    /** Sizes the container to its tiles at its width, at the top, and places the tiles. */
    void updatePositions();

    /** Replaces the listener of all tiles (null: none). */
    void setBrowserItemListener (KVTiledMediaBrowserItem::Listener* listener);
    KVTiledMediaBrowserItem::Listener* getBrowserItemListener() const   { return itemListener; }

    /** Puts a tags panel at the top of the grid (null: none), without changing whether it
        shows. */
    void addTagsPanel (KVTagsPanel* panel);

    /** Deletes the tiles; a tags panel stays. */
    void clearItems();

    KVTiledMediaBrowserContainer& getContainer()  { return container; }
    juce::Viewport& getViewport()                 { return viewport; }

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    KVTiledMediaBrowserContainer container;
    juce::Viewport viewport { "containerViewport" };   // goes before the container it shows
    KVTiledMediaBrowserItem::Listener* itemListener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTiledMediaBrowser)
};
