#pragma once

#include "client/library/AudioPlayManager.h"
#include "client/ui/projects/browse/KVTiledMediaBrowserItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KVTagsPanel;

/**
    The grid of project tiles: owns the tiles in the order they were added, lays them out in
    rows that share the spare width, and sizes itself to its rows. A tags panel may sit at its
    top; the rows then start under it.

    It is also the preview player's play list for the previews started from its tiles: the
    player's next and previous step through the tiles, skipping those without a preview.
*/
class KVTiledMediaBrowserContainer : public juce::Component,
                                     public AudioPlayManager::Stepper
{
public:
    /** The horizontal pitch of the columns and the vertical pitch used for the height. */
    static constexpr int columnPitch = 151, rowPitch = 185, rowStep = 179;

    KVTiledMediaBrowserContainer() = default;
    ~KVTiledMediaBrowserContainer() override;

    /** Takes the tile over; it gets the listeners of the first tile. */
    void addNewItem (KVTiledMediaBrowserItem* item);
    void updatePositions();
    /** Sizes the container for its tiles at the width (0: the current one) and places it at
        (x, y). */
    void changeHeight (long width, long x, long y);

    void addListener (KVTiledMediaBrowserItem::Listener* listener);
    void removeListener (KVTiledMediaBrowserItem::Listener* listener);

    int getIndexOf (const KVTiledMediaBrowserItem* item) const  { return items.indexOf (item); }
    /** The tile at the index, or null outside 0 to count - 1. */
    KVTiledMediaBrowserItem* getItemAt (int index) const        { return items[index]; }
    int getNumItems() const                                     { return items.size(); }

    /** Removes every child (a tags panel too) and deletes the tiles. */
    void clearItems();

    /** The first tags panel among the children, or null. */
    KVTagsPanel* getTagsPanel() const;

    /** The number of columns at a width. */
    static int columnsFor (int width);

    // AudioPlayManager::Stepper
    bool playNeighbour (int index, int step) override;

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    int tagsPanelTop() const;

    juce::OwnedArray<KVTiledMediaBrowserItem> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTiledMediaBrowserContainer)
};
