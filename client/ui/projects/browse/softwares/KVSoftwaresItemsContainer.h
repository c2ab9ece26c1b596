#pragma once

#include "client/ui/projects/browse/softwares/ISoftwareViewComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KVSoftware;
class KVSoftwareItemComponent;

/**
    The grid in which the softwares popup lays out its music-program items. In the filter mode
    a cell is 16 x 16 and a row holds 8; in any other mode a cell is 38 x 38 and a row holds as
    many as the width allows. Cells are 4 pixels apart.
*/
class KVSoftwaresItemsContainer : public juce::Component
{
public:
    explicit KVSoftwaresItemsContainer (ISoftwareViewComponent* view);
    ~KVSoftwaresItemsContainer() override;

    /** Deletes every item; then, with the flag and outside the filter mode, adds the add item. */
    void clear (bool withAddButton);
    /** Nothing for a program of id 0 or less. */
    void addSoftware (const KVSoftware& program, bool selected);
    /** Puts a new add item first. */
    void showAddSoftwareButton();
    /** Sizes the container for its items and the given height (nothing for 0 or less). */
    void fitToHeight (long height);

    int getNumItems() const                          { return items.size(); }
    KVSoftwareItemComponent* getItem (int index) const { return items[index]; }

    /** The cell size, pitch and row length of the view's mode (the row length outside the
        filter mode for the current width). */
    int cellSize() const;
    int pitch() const                                { return cellSize() + 4; }
    int rowLength() const;

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    ISoftwareViewComponent::Mode mode() const;

    ISoftwareViewComponent* view;   // not owned
    juce::OwnedArray<KVSoftwareItemComponent> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSoftwaresItemsContainer)
};
