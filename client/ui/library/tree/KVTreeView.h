#pragma once

#include "client/ui/library/tree/KVTreeViewItem.h"

/**
    The tree view of the sound library. It works like the framework's tree view (a viewport
    over a content component that holds one component per shown row, the same keys, the same
    lazy re-layout), and adds what the library needs: items hidden by their filter mark (and
    a switch that ignores the marks), a flat mode that lists the files of a subtree without
    their folders, a selection by pixel range, and moving the selection row by row with the
    row it landed on as the answer.

    The view paints no items: each item is seen only through its own row component.
*/
class KVTreeView : public juce::Component,
                   public juce::SettableTooltipClient,
                   public juce::FileDragAndDropTarget,
                   public juce::DragAndDropTarget
{
public:
    explicit KVTreeView (const juce::String& componentName = {});
    ~KVTreeView() override;

    /** The view does not own the root; a root belongs to one view at a time. */
    void setRootItem (KVTreeViewItem* newRootItem);
    KVTreeViewItem* getRootItem() const noexcept        { return rootItem; }
    void deleteRootItem();

    void setRootItemVisible (bool shouldBeVisible);
    bool isRootItemVisible() const noexcept             { return rootItemVisible; }
    void setDefaultOpenness (bool isOpenByDefault);
    bool areItemsOpenByDefault() const noexcept         { return defaultOpenness; }
    void setOpenCloseButtonsVisible (bool shouldBeVisible);
    bool areOpenCloseButtonsVisible() const noexcept    { return openCloseButtonsVisible; }
    void setIndentSize (int newIndentSize);
    /** The indent, 20 pixels while none was set. */
    int getIndentSize() noexcept                        { return indentSize >= 0 ? indentSize : 20; }

    /** Store the flag only: nothing is laid out until the tree changes. */
    void setIgnoreFilter (bool shouldIgnore) noexcept   { ignoreFilter = shouldIgnore; }
    bool isIgnoringFilter() const noexcept              { return ignoreFilter; }
    void setFlatMode (bool flat) noexcept               { flatMode = flat; }
    bool isFlatMode() const noexcept                    { return flatMode; }

    void clearSelectedItems();
    int getNumSelectedItems (int maximumDepthOfItems = -1) const noexcept;
    KVTreeViewItem* getSelectedItem (int index) const noexcept;

    int getNumRowsInTree() const;
    KVTreeViewItem* getItemOnRow (int index) const;
    /** The shown item at a y in the view's coordinates, or null. */
    KVTreeViewItem* getItemAt (int yPosition) const noexcept;
    void scrollToKeepItemVisible (KVTreeViewItem* item);

    /** Selects the row `delta` rows from the first selected one, skipping rows that cannot be
        selected; the row it selected, or null. */
    KVTreeViewItem* moveSelectedRow (int delta);
    /** The row moveSelectedRow would select, without selecting it. */
    KVTreeViewItem* getNextRow (int delta) const;
    /** Selects every non-folder item whose top lies between the two y values (content
        coordinates) and deselects the others; closed folders keep their items' selection. */
    void setSelectedInterval (int y1, int y2);

    juce::Viewport* getViewport() const noexcept;

    /** Deletes the row components of the item and its sub-items (the item is about to go
        or to leave the tree). */
    void forgetRowsOf (const KVTreeViewItem* item);

    /** Lays the items out now instead of on the next asynchronous update. */
    void updateNow();

    enum ColourIds
    {
        backgroundColourId = 0x4b56001,
        linesColourId      = 0x4b56002,
        dragAndDropIndicatorColourId = 0x4b56003,
        selectedItemBackgroundColourId = 0x4b56004
    };

    //==============================================================================
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void colourChanged() override;

    /** The open/close triangle of an item, pointing right when closed and down when open. */
    virtual void drawTreeviewPlusMinusBox (juce::Graphics&, const juce::Rectangle<float>& area,
                                           juce::Colour backgroundColour, bool isOpen, bool isMouseOver);

    bool isInterestedInFileDrag (const juce::StringArray&) override     { return false; }
    void fileDragEnter (const juce::StringArray&, int, int) override   {}
    void fileDragMove (const juce::StringArray&, int, int) override    {}
    void fileDragExit (const juce::StringArray&) override              {}
    void filesDropped (const juce::StringArray&, int, int) override    {}
    bool isInterestedInDragSource (const SourceDetails&) override      { return false; }
    void itemDragEnter (const SourceDetails&) override                 {}
    void itemDragMove (const SourceDetails&) override                  {}
    void itemDragExit (const SourceDetails&) override                  {}
    void itemDropped (const SourceDetails&) override                   {}

    class ContentComponent;
    class TreeViewport;

private:
    friend class KVTreeViewItem;

    void itemsChanged() noexcept;
    void recalculateIfNeeded();
    KVTreeViewItem* findRowFrom (int startRow, int delta) const;

    std::unique_ptr<TreeViewport> viewport;
    juce::CriticalSection nodeAlterationLock;
    KVTreeViewItem* rootItem = nullptr;
    int indentSize = -1;
    bool defaultOpenness = false, needsRecalculating = true, rootItemVisible = true;
    bool multiSelectEnabled = false, openCloseButtonsVisible = true;
    bool ignoreFilter = false, flatMode = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVTreeView)
};
