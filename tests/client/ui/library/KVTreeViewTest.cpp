// The library's tree view: filter marks, flat mode, folders, moving and range selection.

#include "client/ui/library/tree/KVTreeView.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVTreeViewTestFile
{

namespace
{
    struct Item : public KVTreeViewItem
    {
        Item (juce::String itemName, bool isFolder, int height = 20) : name (itemName), h (height) { setFolder (isFolder); }
        bool mightContainSubItems() override        { return isFolder(); }
        int getItemHeight() const override          { return h; }
        juce::Component* createItemComponent() override { ++componentsMade; return new juce::Component (name); }
        void itemOpennessChanged (bool) override    { ++opennessCalls; }

        juce::String name;
        int h;
        int componentsMade = 0;
        int opennessCalls = 0;
    };

    /** root (hidden) > A folder > a1, a2 ; B folder > b1 ; c file */
    struct Tree : public ::testing::Test
    {
        Tree()
        {
            root = new Item ("root", true);
            a = new Item ("A", true);
            a1 = new Item ("a1", false);
            a2 = new Item ("a2", false);
            b = new Item ("B", true);
            b1 = new Item ("b1", false);
            c = new Item ("c", false);
            a->addSubItem (a1);
            a->addSubItem (a2);
            b->addSubItem (b1);
            root->addSubItem (a);
            root->addSubItem (b);
            root->addSubItem (c);

            view.setBounds (0, 0, 300, 400);
            view.setRootItemVisible (false);
            view.setIndentSize (0);
            view.setOpenCloseButtonsVisible (false);
            view.setDefaultOpenness (true);
            view.setRootItem (root);
            view.updateNow();
        }

        ~Tree() override { view.deleteRootItem(); }

        KVTreeView view;
        Item *root, *a, *a1, *a2, *b, *b1, *c;
    };
}

TEST_F (Tree, AnUnmarkedItemHasNoRowNoHeightAndCannotBeSelected)
{
    a->visible = false;
    view.updateNow();

    EXPECT_EQ (view.getNumRowsInTree(), 3);   // B, b1, c
    EXPECT_EQ (view.getItemOnRow (0), b);
    EXPECT_EQ (a->getNumRows(), 0);
    EXPECT_EQ (a1->getNumRows(), 1);          // its own mark is set, yet it is not shown
    EXPECT_EQ (b->getItemY(), 0);
    EXPECT_FALSE (a->canBeSelected());
    a->setSelected (true, true);
    EXPECT_FALSE (a->isSelected());

    for (int y = 0; y < 60; y += 5)
        EXPECT_NE (view.getItemAt (y), a);
    EXPECT_EQ (view.getItemAt (5), b);

    view.setIgnoreFilter (true);
    view.updateNow();
    EXPECT_EQ (view.getNumRowsInTree(), 6);
    EXPECT_TRUE (a->canBeSelected());
}

TEST_F (Tree, FlatModeOpensEverythingAndFoldersTakeNoHeight)
{
    a->setOpen (false);
    view.setFlatMode (true);
    view.updateNow();

    EXPECT_TRUE (a->isOpen());
    EXPECT_EQ (view.getNumRowsInTree(), 6);   // folders still count once
    EXPECT_EQ (a1->getItemY(), 0);
    EXPECT_EQ (a2->getItemY(), 20);
    EXPECT_EQ (b1->getItemY(), 40);
    EXPECT_EQ (c->getItemY(), 60);
    EXPECT_FALSE (a->canBeSelected());
    // Only the four files have row components.
    EXPECT_EQ (view.getViewport()->getViewedComponent()->getNumChildComponents(), 4);

    // Closed while flat: it takes effect once flat mode ends.
    view.setFlatMode (false);
    view.updateNow();
    EXPECT_FALSE (a->isOpen());
}

TEST_F (Tree, TheRootStaysOpen)
{
    root->setOpen (false);
    EXPECT_TRUE (root->isOpen());
}

TEST_F (Tree, MovingTheSelectionSkipsRowsThatCannotBeSelectedAndStopsAtTheEnds)
{
    // Rows: A0 a1 a2 B3 b1 c5
    EXPECT_EQ (view.moveSelectedRow (1), a1);          // nothing selected: row 1
    EXPECT_EQ (view.moveSelectedRow (1), a2);
    b->visible = true;
    EXPECT_EQ (view.getNextRow (1), b);
    EXPECT_TRUE (a2->isSelected());                    // getNextRow selects nothing

    c->setSelected (true, true);
    EXPECT_EQ (view.moveSelectedRow (1), c);           // the last row again
    EXPECT_TRUE (c->isSelected());

    a->setSelected (true, true);
    EXPECT_EQ (view.moveSelectedRow (-1), a);          // the first row again

    view.setFlatMode (true);                           // folders cannot be selected now
    view.updateNow();
    a2->setSelected (true, true);
    EXPECT_EQ (view.moveSelectedRow (1), b1);          // skips B
    c->setSelected (true, true);
    b1->setSelected (true, true);
    EXPECT_EQ (view.moveSelectedRow (-1), a2);         // skips B upwards
}

TEST_F (Tree, MovingOverUnselectableRowsToTheEndGivesNothingAndKeepsTheSelection)
{
    view.setFlatMode (true);
    root->removeSubItem (c);
    view.updateNow();
    b1->visible = true;
    // Rows: A a1 a2 B b1 -- make b1 unselectable through its mark and select a2.
    b1->visible = false;
    view.updateNow();
    a2->setSelected (true, true);
    EXPECT_EQ (view.moveSelectedRow (1), nullptr);
    EXPECT_TRUE (a2->isSelected());
}

TEST_F (Tree, RangeSelectionTakesNonFolderItemsBetweenTheEdgesInEitherOrder)
{
    // y: A0 a1 20 a2 40 B60 b1 80 c100
    b1->setSelected (true, false);
    view.setSelectedInterval (40, 20);
    EXPECT_TRUE (a1->isSelected());
    EXPECT_TRUE (a2->isSelected());
    EXPECT_FALSE (b1->isSelected());
    EXPECT_FALSE (a->isSelected());

    view.setSelectedInterval (100, 80);
    EXPECT_FALSE (a1->isSelected());
    EXPECT_TRUE (b1->isSelected());
    EXPECT_TRUE (c->isSelected());

    // Items inside a closed folder keep their selection.
    b->setOpen (false);
    view.updateNow();
    view.setSelectedInterval (0, 10);
    EXPECT_TRUE (b1->isSelected());
}

TEST_F (Tree, TheWalkReachesClosedAndHiddenItems)
{
    a->setOpen (false);
    a->visible = false;
    EXPECT_EQ (a->getNextItem (true), a1);
    EXPECT_EQ (a2->getNextItem (true), b);
    EXPECT_EQ (c->getNextItem (true), nullptr);

    std::vector<KVTreeViewItem*> walked;
    for (KVTreeViewItem* item = root->getNextItem (true); item != nullptr; item = item->getNextItem (true))
        walked.push_back (item);
    EXPECT_EQ (walked, (std::vector<KVTreeViewItem*> { a, a1, a2, b, b1, c }));
}

TEST_F (Tree, RemovingAnItemThatIsNoSubItemChangesNothing)
{
    Item stranger ("x", false);
    root->removeSubItem (&stranger, false);
    EXPECT_EQ (root->getNumSubItems(), 3);

    root->removeSubItem (b, false);
    EXPECT_EQ (root->getNumSubItems(), 2);
    EXPECT_EQ (b->getParentItem(), nullptr);
    delete b;
}

TEST_F (Tree, OpennessWithoutRelayoutStillTellsTheItem)
{
    b->setOpenness (KVTreeViewItem::opennessClosed, true);
    view.updateNow();
    const int before = b->opennessCalls;
    const int cY = c->getItemY();

    b->setOpenness (KVTreeViewItem::opennessDefault, false);   // default is open: it changes
    EXPECT_EQ (b->opennessCalls, before + 1);
    EXPECT_EQ (c->getItemY(), cY);                              // no layout yet
}

TEST_F (Tree, RowComponentsFollowTheVisibleRowsAndANewIdReplacesOne)
{
    view.getViewport()->setBounds (0, 0, 300, 400);
    view.updateNow();
    auto* content = view.getViewport()->getViewedComponent();
    ASSERT_NE (content, nullptr);
    EXPECT_EQ (content->getNumChildComponents(), 6);

    const int made = c->componentsMade;
    c->reCreateItemComponent();
    c->treeHasChanged();
    view.updateNow();
    EXPECT_EQ (c->componentsMade, made + 1);
    EXPECT_EQ (content->getNumChildComponents(), 6);

    // A removed item's component goes with it.
    root->removeSubItem (c, true);
    c = nullptr;
    view.updateNow();
    EXPECT_EQ (content->getNumChildComponents(), 5);
}

TEST_F (Tree, RowNumbersCountOnlyShownRows)
{
    EXPECT_EQ (a->getRowNumberInTree(), 0);
    EXPECT_EQ (a2->getRowNumberInTree(), 2);
    EXPECT_EQ (c->getRowNumberInTree(), 5);
    a->visible = false;
    EXPECT_EQ (c->getRowNumberInTree(), 2);
}

} // namespace KVTreeViewTestFile
