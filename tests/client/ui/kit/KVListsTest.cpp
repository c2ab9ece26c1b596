/*
 * Checks a combo box whose ticks obey group rules, and a list that keeps one project checked.
 * Choices enter the combo box through its menu callback without a menu being opened, so ticks and
 * notices can be asserted straight away. The list announces clicks as action messages that arrive
 * through the message loop, so its tests pump until the count is reached, or pump briefly to show
 * that nothing came. Its projects come from a function set on the class, which the fixture has to
 * clear again.
 */
#include "client/model/records/KorvanthellProject.h"
#include "client/ui/kit/lists/KVCheckedListBox.h"
#include "client/ui/kit/lists/KVMulticheckedComboBox.h"
#include "support/KVTestUtils.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KVListsTestFile
{

namespace
{
    struct ChangeCounter : public KVMulticheckedComboBox::Listener
    {
        void comboBoxChanged (KVMulticheckedComboBox*) override { ++count; }
        int count = 0;
    };

    /** The sound library's "sortByComboBox": filters, a pair of which at most one, and sort
        keys of which exactly one. */
    struct SortBox : public ::testing::Test
    {
        SortBox()
        {
            box.setLookAndFeel (&look);
            box.setTextWhenNothingSelected ("List by...");
            // The last argument is the group. Items sharing a positive number exclude each other,
            // items in group 0 toggle alone, and a negative group keeps one item ticked.
            box.addItem ("Local only", 4, 1);
            box.addItem ("Cloud only", 8, 1);
            box.addSeparator();
            box.addItem ("Factory", 16, 0);
            box.addItem ("Favorites", 32, 0);
            box.addSeparator();
            box.addItem ("Name", 1, -1);
            box.addItem ("Last updated", 2, -1);
            box.addItem ("Size", 256, -1);
            // The argument is an index, not an id, and separators take no index: Local only is 0,
            // Cloud only 1, Factory 2, Favorites 3, Name 4.
            box.selectIfEnabled (4);   // "Name"
            box.addListener (&listener);
            // The second registration of the same listener must not double its count.
            box.addListener (&listener);
        }

        ~SortBox() override { box.setLookAndFeel (nullptr); }

        // Hands the box a menu result as if the popup had just closed with it; 0 is JUCE's result
        // for a menu dismissed without a choice.
        void choose (int id) { KVMulticheckedComboBox::popupMenuFinishedCallback (id, &box); }
        std::vector<juce::uint64> ids (std::initializer_list<juce::int64> list)
        {
            std::vector<juce::uint64> result;
            for (auto id : list)
                result.push_back ((juce::uint64) id);
            return result;
        }

        // Declared before the box so that it is destroyed after it.
        KVMulticheckedComboBoxLookAndFeel look { false };
        KVMulticheckedComboBox box { "sortByComboBox" };
        ChangeCounter listener;
    };
}

TEST_F (SortBox, GroupsBelowZeroKeepExactlyOneTicked)
{
    EXPECT_EQ (box.getSelectedIds(), ids ({ 1 }));
    choose (1);
    EXPECT_EQ (box.getSelectedIds(), ids ({ 1 }));
    EXPECT_EQ (listener.count, 1);   // told even though nothing changed, and once per listener
    choose (256);
    EXPECT_EQ (box.getSelectedIds(), ids ({ 256 }));
}

TEST_F (SortBox, GroupsAboveZeroKeepAtMostOneTicked)
{
    choose (4);
    EXPECT_EQ (box.getSelectedIds(), ids ({ 4, 1 }));
    choose (8);
    EXPECT_EQ (box.getSelectedIds(), ids ({ 8, 1 }));
    // Choosing the ticked item again clears it, which the groups below zero do not allow.
    choose (8);
    EXPECT_EQ (box.getSelectedIds(), ids ({ 1 }));
}

TEST_F (SortBox, GroupZeroTogglesEachItemAlone)
{
    choose (32);
    choose (16);
    EXPECT_EQ (box.getSelectedIds(), ids ({ 16, 32, 1 }));   // in item order, not in the order ticked
    choose (32);
    EXPECT_EQ (box.getSelectedIds(), ids ({ 16, 1 }));
}

TEST_F (SortBox, DismissingTellsNobodyAndItemsCountWithoutSeparators)
{
    choose (0);
    EXPECT_EQ (listener.count, 0);
    EXPECT_FALSE (box.isMenuActive());
    EXPECT_EQ (box.getNumItems(), 7);

    juce::PopupMenu menu;
    box.addItemsToMenu (menu);
    EXPECT_EQ (menu.getNumItems(), 7);   // the framework does not count the two separators
    int separators = 0;
    // The iterator visits separators as well, so they can be counted here although getNumItems()
    // passes over them.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        separators += it.getItem().isSeparator ? 1 : 0;
    EXPECT_EQ (separators, 2);
}

TEST (KVMulticheckedComboBox, ItemsSeparatorsAndSelectionAtSetUp)
{
    KVMulticheckedComboBox box ("listComboBox");
    // None of these three may leave an entry: a separator with no item before it, an item without
    // text, and an item with id 0, which a menu result could not tell from a dismissal.
    box.addSeparator();
    box.addItem ("", 3, 0);
    box.addItem ("Zero", 0, 0);
    EXPECT_EQ (box.getNumItems(), 0);

    box.addItem ("A", 1, 2);
    box.addSeparator();
    box.addSeparator();
    box.addItem ("B", -5, 2);
    juce::PopupMenu menu;
    box.addItemsToMenu (menu);
    int entries = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        ++entries;
    EXPECT_EQ (entries, 3);   // A, one separator, B

    EXPECT_TRUE (box.selectIfEnabled (0));
    EXPECT_TRUE (box.selectIfEnabled (1));   // no group rule at set-up
    // Only indexes 0 and 1 exist, since separators and refused items take none.
    EXPECT_FALSE (box.selectIfEnabled (2));
    EXPECT_EQ (box.getSelectedIds(), (std::vector<juce::uint64> { 1, (juce::uint64) -5 }));
    // Ids come back unsigned, so -5 wraps to 2^64 - 5, which is the maximum of 2^64 - 1 less 4.
    EXPECT_EQ (box.getSelectedIds()[1], std::numeric_limits<juce::uint64>::max() - 4);

    // Without the skin there is no label; laying out and painting do nothing harmful.
    box.setSize (100, 24);
    juce::Image image (juce::Image::ARGB, 100, 24, true);
    juce::Graphics g (image);
    box.paintEntireComponent (g, false);
    EXPECT_EQ (box.getLabel(), nullptr);
}

TEST (KVMulticheckedComboBox, CaptionLabelLeavesTheButtonAreaAtTheRight)
{
    KVMulticheckedComboBoxLookAndFeel look (true);
    KVMulticheckedComboBox box ("sortByComboBox");
    box.setLookAndFeel (&look);
    box.setSize (150, 24);
    ASSERT_NE (box.getLabel(), nullptr);
    // The label runs from x = 1 to 130 and leaves the last 20 of the 150 pixels free; the height
    // is 24 less one pixel above and below.
    EXPECT_EQ (box.getLabel()->getBounds(), juce::Rectangle<int> (1, 1, 129, 22));
    EXPECT_TRUE (box.getLabel()->getText().isEmpty());
    box.setLookAndFeel (nullptr);
}

namespace
{
    struct FillBranchCounter : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { if (message == "FillBranch") ++count; }
        int count = 0;
    };

    struct CheckedList : public ::testing::Test
    {
        void SetUp() override
        {
            // The lambda reads the fixture's vector at each call, so a test can change projects
            // and then call updateContent() to have the list follow.
            KVCheckedListBox::useProjectSource ([this] { return projects; });
            projects = { KorvanthellProject (11, "Night Drive"), KorvanthellProject (12, "Morning"), KorvanthellProject (13, "Dusk") };
            list = std::make_unique<KVCheckedListBox>();
            list->setCanCheckedOnleOne (true);
            list->addActionListener (&listener);
            // A JUCE ListBox makes components only for the rows in view, so rowAt() would find
            // none without a size.
            list->setBounds (0, 0, 300, 200);
            list->updateContent();
        }

        void TearDown() override
        {
            // The list goes first, while its project source and its listener still exist. Left to
            // member order, the listener would be destroyed before the list that was given its
            // address.
            list.reset();
            // The source is shared by the class and would otherwise keep a lambda holding this
            // fixture's address after the test.
            KVCheckedListBox::useProjectSource ({});
        }

        // Null when the row has no component at the moment or one of another type, so tests assert
        // on it before using it.
        KVCLBRowComponent* rowAt (int row) { return dynamic_cast<KVCLBRowComponent*> (list->getComponentForRowNumber (row)); }

        std::vector<KorvanthellProject> projects;
        std::unique_ptr<KVCheckedListBox> list;
        FillBranchCounter listener;
    };
}

TEST_F (CheckedList, ClickingChecksOneProjectAndAsksForItsBranches)
{
    ASSERT_EQ (list->getNumRows(), 3);
    ASSERT_NE (rowAt (1), nullptr);
    EXPECT_EQ (rowAt (1)->text, "Morning");
    EXPECT_EQ (rowAt (1)->projectId, 12);

    // triggerClick() only posts the click; the check mark moves once the loop runs.
    rowAt (1)->getToggle().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return listener.count == 1; }));
    EXPECT_EQ (list->checkedIndex, 1);
    EXPECT_TRUE (rowAt (1)->isChecked());

    list->click (2);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return listener.count == 2; }));
    EXPECT_FALSE (rowAt (1)->isChecked());
    EXPECT_TRUE (rowAt (2)->isChecked());

    // The checked row again: nothing happens.
    list->click (2);
    // An unwanted message would also arrive through the loop, so the count proves nothing until it
    // has been pumped.
    kvtest::pumpFor (20);
    EXPECT_EQ (listener.count, 2);
    EXPECT_EQ (projects[(size_t) list->checkedIndex].getName(), "Dusk");
}

TEST_F (CheckedList, SelectRowAndUncheckAllSayNothing)
{
    list->selectRow (0);
    EXPECT_EQ (list->checkedIndex, 0);
    list->uncheckedAll();
    EXPECT_EQ (list->checkedIndex, -1);
    EXPECT_EQ (list->getNumSelectedRows(), 0);
    kvtest::pumpFor (20);
    EXPECT_EQ (listener.count, 0);

    // A row's layout: the check box 32 from the right, vertically centred.
    rowAt (0)->setSize (300, 33);
    // x is 300 - 32 = 268. The 33 - 16 = 17 spare pixels of height split into 8 above and 9 below.
    EXPECT_EQ (rowAt (0)->getToggle().getBounds(), juce::Rectangle<int> (268, 8, 16, 16));
}

TEST_F (CheckedList, NoProjectsGiveNoRows)
{
    projects.clear();
    list->updateContent();
    EXPECT_EQ (list->getNumRows(), 0);
    EXPECT_EQ (list->getComponentForRowNumber (0), nullptr);
    juce::Image image (juce::Image::ARGB, 300, 200, true);
    juce::Graphics g (image);
    // Painting has to cope with an empty list too; the test passes if this call simply returns.
    list->paintEntireComponent (g, false);
}

} // namespace KVListsTestFile
