/*
 * Owns the project tiles, computes their grid positions and finds the next playable tile for the
 * preview player. changeHeight() sets the size from the number of tiles, a changed size triggers
 * resized(), and that ends in updatePositions(). Adding a tile does not lay out the grid; the
 * caller does so afterwards.
 */
#include "client/ui/projects/browse/KVTiledMediaBrowserContainer.h"

#include "client/ui/library/tags/KVTagsPanel.h"

KVTiledMediaBrowserContainer::~KVTiledMediaBrowserContainer()
{
    // The player must not step through a grid that is gone.
    if (auto* player = AudioPlayManager::getInstanceWithoutCreating())
        if (player->getStepper() == this)
            player->setStepper (nullptr);

    removeAllChildren();
    items.clear();
}

void KVTiledMediaBrowserContainer::addNewItem (KVTiledMediaBrowserItem* item)
{
    // A tile added twice would be owned, and later deleted, twice.
    if (item == nullptr || items.contains (item))
        return;

    // Must run before the tile is added, or the first tile of an empty grid would be copying from
    // itself.
    if (auto* first = items.getFirst())
        for (auto* listener : first->getListeners())
            item->addListener (listener);

    items.add (item);
    addAndMakeVisible (item);
    item->setSize (KVTiledMediaBrowserItem::tileWidth, KVTiledMediaBrowserItem::tileHeight);
}

int KVTiledMediaBrowserContainer::columnsFor (int width)
{
    // The second column appears at 326, since (326 - 24) / 151 is 2, while 325 still gives 1.
    return width < 175 ? 1 : (width - 24) / columnPitch;
}

KVTagsPanel* KVTiledMediaBrowserContainer::getTagsPanel() const
{
    for (auto* child : getChildren())
        if (auto* panel = dynamic_cast<KVTagsPanel*> (child))
            return panel;
    return nullptr;
}

int KVTiledMediaBrowserContainer::tagsPanelTop() const
{
    auto* panel = getTagsPanel();
    return panel != nullptr && panel->isVisible() ? panel->getHeight() : 0;
}

void KVTiledMediaBrowserContainer::updatePositions()
{
    const int w = getWidth();
    // A width below two columns' worth still gives one column (never zero).
    const int cols = juce::jmax (1, columnsFor (w));

    // Width 500 gives 3 columns and 27 spare pixels; half is 13, so extra is 4, rest 1 and left 6,
    // and the columns start at 18, 176 and 331.
    const int spare = w - columnPitch * cols - 20;
    const int half = spare / 2;
    const int extra = half / cols;
    const int rest = half % cols;
    const int left = spare / 4 + rest / 2;
    const int top = tagsPanelTop();

    for (int i = 0; i < items.size(); ++i)
    {
        const int col = i % cols, row = i / cols;
        const int x = left + 12 + col * (columnPitch + extra) + (col > 0 ? 3 : 0);
        // Without a panel the rows start at 12, 197 and 376: the first step is 185, the later ones
        // 179.
        const int y = top + rowStep * row + (row == 0 ? 12 : 18);

        auto* item = items.getUnchecked (i);
        if (item->getPosition() != juce::Point<int> (x, y))
            item->setTopLeftPosition (x, y);
    }
}

void KVTiledMediaBrowserContainer::changeHeight (long width, long x, long y)
{
    const int w = width == 0 ? getWidth() : (int) width;
    const int cols = juce::jmax (1, columnsFor (w));
    const int n = items.size();
    // Rounds up, so 7 tiles in 3 columns need 3 rows and, without a panel, a height of 3 * 185 + 6
    // = 561.
    const int rows = cols == 1 ? n : (n + cols - 1) / cols;
    const int h = rows * rowPitch + tagsPanelTop() + 6;

    if (getPosition() == juce::Point<int> ((int) x, (int) y))
        setSize (w, h);
    else
        setBounds ((int) x, (int) y, w, h);
}

void KVTiledMediaBrowserContainer::addListener (KVTiledMediaBrowserItem::Listener* listener)
{
    for (auto* item : items)
        item->addListener (listener);
}

void KVTiledMediaBrowserContainer::removeListener (KVTiledMediaBrowserItem::Listener* listener)
{
    for (auto* item : items)
        item->removeListener (listener);
}

void KVTiledMediaBrowserContainer::clearItems()
{
    removeAllChildren();
    items.clear();
}

bool KVTiledMediaBrowserContainer::playNeighbour (int index, int step)
{
    // A step of 0 would test the same tile forever if it had no preview.
    if (step == 0)
        return false;

    // OwnedArray returns null for an index outside the list, which ends the search at either end
    // without wrapping round.
    for (int i = index + step; auto* item = getItemAt (i); i += step)
    {
        auto* project = item->getProject();
        if (project != nullptr && project->getPrelistenURL().isNotEmpty())
        {
            // The neighbour stores its own index as the play context, so the following step counts
            // from there.
            item->notifyPlay();
            return true;
        }
    }
    return false;
}

void KVTiledMediaBrowserContainer::resized()
{
    if (auto* panel = getTagsPanel())
    {
        panel->setBounds (0, 0, getWidth(), panel->getHeight());
        panel->changeHeight();
    }
    // Last, because the rows start below the height the panel has now.
    updatePositions();
}
