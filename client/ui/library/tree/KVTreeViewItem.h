#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KVTreeView;

/**
    One item of a KVTreeView: owns its sub-items, knows its place in the last layout and its
    selection and openness. Beside what a framework tree item does, it carries a filter mark
    (`visible`) that the library's search and favourites views write, and a folder flag that
    the flat mode uses to hide folder rows.

    The item paints nothing itself in the library: the component that createItemComponent
    returns is all the user sees of it.
*/
class KVTreeViewItem
{
public:
    enum Openness { opennessDefault = 0, opennessClosed = 1, opennessOpen = 2 };

    KVTreeViewItem();
    virtual ~KVTreeViewItem();

    //==============================================================================
    virtual bool mightContainSubItems() = 0;
    virtual juce::String getUniqueName() const                         { return {}; }
    virtual void itemOpennessChanged (bool isNowOpen)                  { juce::ignoreUnused (isNowOpen); }
    virtual int getItemWidth() const                                   { return -1; }
    virtual int getItemHeight() const                                  { return 20; }
    virtual bool canBeSelected() const;
    virtual juce::Component* createItemComponent()                     { return nullptr; }
    virtual void paintItem (juce::Graphics&, int width, int height)    { juce::ignoreUnused (width, height); }
    virtual void paintOpenCloseButton (juce::Graphics&, const juce::Rectangle<float>& area,
                                       juce::Colour backgroundColour, bool isMouseOver);
    virtual void paintHorizontalConnectingLine (juce::Graphics&, const juce::Line<float>&) {}
    virtual void paintVerticalConnectingLine (juce::Graphics&, const juce::Line<float>&) {}
    virtual void itemClicked (const juce::MouseEvent&)                 {}
    virtual void itemDoubleClicked (const juce::MouseEvent&);
    virtual void itemSelectionChanged (bool isNowSelected)             { juce::ignoreUnused (isNowSelected); }
    virtual void ownerViewChanged (KVTreeView* newOwner)               { juce::ignoreUnused (newOwner); }
    virtual juce::String getTooltip()                                  { return {}; }
    virtual juce::var getDragSourceDescription()                       { return {}; }
    virtual bool isInterestedInFileDrag (const juce::StringArray&)     { return false; }
    virtual void filesDropped (const juce::StringArray&, int insertIndex) { juce::ignoreUnused (insertIndex); }
    virtual bool isInterestedInDragSource (const juce::DragAndDropTarget::SourceDetails&) { return false; }
    virtual void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int insertIndex) { juce::ignoreUnused (insertIndex); }

    //==============================================================================
    /** Takes ownership; a negative or too large index appends. A null item is ignored. */
    void addSubItem (KVTreeViewItem* newItem, int insertPosition = -1);
    void removeSubItem (int index, bool deleteItem = true);
    /** Removes the item when it is one of the sub-items; nothing otherwise. */
    void removeSubItem (KVTreeViewItem* item, bool deleteItem = true);
    void clearSubItems();
    /** Puts the sub-items into the order of `less` (not stable), keeping their components. */
    void reorderSubItems (const std::function<bool (KVTreeViewItem*, KVTreeViewItem*)>& less);

    int getNumSubItems() const noexcept                 { return subItems.size(); }
    KVTreeViewItem* getSubItem (int index) const noexcept { return subItems[index]; }
    KVTreeViewItem* getParentItem() const noexcept      { return parentItem; }
    KVTreeView* getOwnerView() const noexcept           { return ownerView; }
    /** 0 without a parent, -1 when the parent does not list it. */
    int getIndexInParent() const noexcept;

    /** Marks the owner view for a new layout and repaints it. */
    void treeHasChanged() const noexcept;
    void repaintItem() const;

    bool isSelected() const noexcept                    { return selected; }
    void setSelected (bool shouldBeSelected, bool deselectOtherItemsFirst,
                      juce::NotificationType = juce::sendNotification);
    void deselectAllRecursively (KVTreeViewItem* itemToIgnore);

    /** Open in flat mode and as the view's root, whatever the stored openness. */
    bool isOpen() const noexcept;
    void setOpen (bool shouldBeOpen);
    Openness getOpenness() const noexcept               { return (Openness) openness; }
    /** Stores the openness; with relayout false the view is not told to lay itself out. */
    void setOpenness (Openness newOpenness, bool relayout = true);

    /** Shown when the view ignores the filter marks or the item is marked. */
    bool isVisible() const noexcept;
    bool isFolder() const noexcept                      { return folder; }
    void setFolder (bool isFolderItem) noexcept         { folder = isFolderItem; }

    int getRowNumberInTree() const noexcept;
    int getNumRows() const noexcept;
    int getItemY() const noexcept                       { return y; }
    int getItemTotalHeight() const noexcept             { return totalHeight; }
    /** The row's rectangle in the view's content, as the last layout placed it. */
    juce::Rectangle<int> getItemPosition (bool relativeToTreeViewTopLeft) const noexcept;
    int getIndentX() const noexcept;

    /** The next item over the whole tree, into this item's sub-items only with true;
        openness and the filter are not consulted. */
    KVTreeViewItem* getNextItem (bool recurse) const noexcept;
    /** The next item in open-tree order, shown or not. */
    KVTreeViewItem* getNextVisibleItem (bool recurse) const noexcept;

    /** A new unique id: the next update replaces the row component. */
    void reCreateItemComponent() noexcept;
    int getUniqueId() const noexcept                    { return uid; }

    /** The item's filter mark. */
    bool visible = true;

private:
    friend class KVTreeView;

    void setOwnerView (KVTreeView*) noexcept;
    void updatePositions (int newY);
    KVTreeViewItem* getItemOnRow (int index) noexcept;
    KVTreeViewItem* findItemRecursively (int targetY) noexcept;
    KVTreeViewItem* getSelectedItemWithIndex (int& index) noexcept;
    int countSelectedItemsRecursively (int depth) const noexcept;
    void removeSubItemFromList (int index, bool deleteItem);
    KVTreeViewItem* getTopLevelItem() noexcept;
    KVTreeViewItem* nextItem (bool recurse, bool intoClosedItems) const noexcept;

    KVTreeView* ownerView = nullptr;
    KVTreeViewItem* parentItem = nullptr;
    juce::OwnedArray<KVTreeViewItem> subItems;
    int y = 0, itemHeight = 0, totalHeight = 0, itemWidth = 0, totalWidth = 0;
    int uid = 0;
    bool selected = false;
    int openness = opennessDefault;
    bool folder = false;

    JUCE_DECLARE_NON_COPYABLE (KVTreeViewItem)
};
