// The samples tab: loading view, the side-bar folders kept in the local database, the side
// buttons' answers, and the layout of the full and reduced variants.

#include "PanelFixture.h"

#include "client/ui/kit/KVViewForEmptyScreenComponent.h"
#include "support/Screenshots.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace SamplesTabTestFile
{

using kvtest::PanelFixture;
using kvtest::pumpUntil;

namespace
{
    struct HeaderItem
    {
        double minimum = 0, maximum = 0, preferred = 0;
    };

    HeaderItem headerItem (KVSamplesTab& tab)
    {
        HeaderItem item;
        tab.getLayout().getItemLayout (0, item.minimum, item.maximum, item.preferred);
        return item;
    }
}

TEST_F (PanelFixture, FullTabLoadsTheLibraryIntoTheFirstSideBarFolder)
{
    tab = std::make_unique<KVSamplesTab> (false);
    EXPECT_EQ (tab->getButtonText(), "Samples");
    EXPECT_EQ (tab->getEmptyView()->getText(), "Loading Sound library");
    EXPECT_TRUE (tab->getEmptyView()->getAnimation().isVisible());
    tab.reset();

    openTab (false);

    EXPECT_EQ (tab->getEmptyView()->getText(), juce::String (KVSamplesTab::emptyLibraryText));
    EXPECT_FALSE (tab->getEmptyView()->getAnimation().isVisible());
    EXPECT_FALSE (tab->getEmptyView()->isVisible());

    // No side button is chosen outside the launch window: the first folder, "Factory".
    ASSERT_NE (tree().getRootItem(), nullptr);
    EXPECT_EQ (tree().getRootItem()->getName(), "Factory");
    EXPECT_TRUE (header().getTagsPanel().isVisible());

    const auto item = headerItem (*tab);
    EXPECT_EQ (item.minimum, 175);
    EXPECT_EQ (item.maximum, 262);
    EXPECT_EQ (tab->getHeaderBar()->getHeight(), 175);
    EXPECT_EQ (tab->getResizerBar()->getBounds(), juce::Rectangle<int> (0, 175, 800, 2));
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 177, 800, 600 - 177));

    show ("Personal");
    EXPECT_FALSE (header().getTagsPanel().isVisible());
    EXPECT_EQ (headerItem (*tab).preferred, 45);
    EXPECT_EQ (tab->getHeaderBar()->getHeight(), 45);
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 47, 800, 600 - 47));
    EXPECT_EQ (row ("Kick Hard.wav")->getItemHeight(), 32);

    EXPECT_TRUE (kvtest::writeScreenshot (*tab, "SamplesTab").existsAsFile());
}

TEST_F (PanelFixture, AnEmptySideBarTableGetsTheFiveDefaultFoldersInOrder)
{
    ASSERT_TRUE (sideBarRows().isEmpty());
    openTab (false);

    juce::StringArray shown;
    for (auto* folder : panel().getLeftBarFolders())
        shown.add (folder->getName());

    const juce::StringArray expected { "Factory", "Personal", "Shared", "Instruments", "Favorites" };
    EXPECT_EQ (shown, expected);
    EXPECT_EQ (sideBarRows(), expected);
    EXPECT_EQ (tab->getNumDatas(), 5);

    // The next start reads the table instead and adds nothing.
    tab.reset();
    window.reset();
    openTab (false);
    EXPECT_EQ (sideBarRows(), expected);
    EXPECT_EQ (panel().getLeftBarFolders().size(), 5);
}

TEST_F (PanelFixture, SideButtonsShowFoldersAndTheFlatFavourites)
{
    openTab (false);

    tab->sideButtonClicked (1);   // Personal
    EXPECT_EQ (tree().getRootItem()->getName(), "Personal");
    EXPECT_FALSE (panel().isFavouritesMode());
    EXPECT_FALSE (tree().isFlatMode());

    tab->sideButtonClicked (0);   // Factory
    EXPECT_TRUE (header().getTagsPanel().isVisible());

    tab->sideButtonClicked (4);   // Favorites: favourites and their folders only, flat
    EXPECT_TRUE (panel().isFavouritesMode());
    EXPECT_TRUE (tree().isFlatMode());
    EXPECT_FALSE (header().getTagsPanel().isVisible());
    EXPECT_TRUE (row ("Loop kick 90.wav")->visible);
    EXPECT_TRUE (row ("kick.wav")->visible);
    EXPECT_TRUE (row ("Personal")->visible);
    EXPECT_FALSE (row ("Kick Hard.wav")->visible);
    EXPECT_FALSE (row ("Drums")->visible);
    EXPECT_FALSE (row ("Bob pad.wav")->visible);

    tab->sideButtonClicked (17);  // no such folder: nothing changes
    EXPECT_TRUE (panel().isFavouritesMode());
}

TEST_F (PanelFixture, ProtectedFoldersStayAndOthersLeaveWithTheirRow)
{
    openTab (false);
    auto& folders = panel().getLeftBarFolders();

    // "Favorites" (-1000) is protected; the other defaults are plain server folders here.
    EXPECT_FALSE (tab->sideButtonRemoved (4));
    EXPECT_FALSE (tab->sideButtonRemoved (5));
    EXPECT_EQ (folders.size(), 5);

    EXPECT_TRUE (tab->sideButtonRemoved (2));   // Shared
    EXPECT_EQ (sideBarRows(), (juce::StringArray { "Factory", "Personal", "Instruments", "Favorites" }));
    EXPECT_EQ (folders.size(), 4);

    // A swap with an index at the count changes nothing.
    EXPECT_FALSE (tab->swap (0, 4));
    EXPECT_EQ (sideBarRows(), (juce::StringArray { "Factory", "Personal", "Instruments", "Favorites" }));

    EXPECT_TRUE (tab->swap (0, 1));
    EXPECT_EQ (sideBarRows(), (juce::StringArray { "Personal", "Factory", "Instruments", "Favorites" }));
    EXPECT_EQ (folders[0]->getName(), "Personal");
}

TEST_F (PanelFixture, ShiftAndInsertOfTheSideBarTableStandOrFallTogether)
{
    openTab (false);
    auto db = database();
    auto* drums = row ("Drums")->getFile();

    ASSERT_TRUE (db.addtoLeftPanel (drums, 2));
    EXPECT_EQ (sideBarRows(), (juce::StringArray { "Factory", "Drums", "Personal", "Shared", "Instruments", "Favorites" }));

    // The same folder again is refused, and the order is the one before the attempt.
    EXPECT_FALSE (db.addtoLeftPanel (drums, 1));
    EXPECT_EQ (sideBarRows(), (juce::StringArray { "Factory", "Drums", "Personal", "Shared", "Instruments", "Favorites" }));
    juce::StringArray numbers;
    for (auto& r : db.getLeftPanelIDs())
        numbers.add (r["num"].toString());
    EXPECT_EQ (numbers, (juce::StringArray { "1", "2", "3", "4", "5", "6" }));
}

TEST_F (PanelFixture, DropsOnSideButtonsGoToOwnFoldersOnly)
{
    openTab (false);
    const auto sample = location.getChildFile ("drop.wav");
    ASSERT_TRUE (sample.replaceWithText ("RIFF"));

    // "Shared" is Bob's folder.
    tab->sideButtonClicked (2);
    tab->filesDroppedOnButton (2, { sample.getFullPathName() });
    ASSERT_TRUE (pumpUntil ([this] { return alerts.all().contains ("Forbidden|You are not allowed to add files to this folder"); }));

    // "Personal" is not in the shown tree (Factory is): an add task for it starts.
    tab->filesDroppedOnButton (1, { sample.getFullPathName() });
    EXPECT_EQ (tab->getLastDropIndex(), 1);
    ASSERT_TRUE (pumpUntil ([] { return MediaLibManager::getInstance()->getNumTasks() > 0; }, 5000));
}

TEST_F (PanelFixture, ReducedTabShowsTheFileListUnderTheTallerHeader)
{
    openTab (true, 420, 700);

    EXPECT_TRUE (panel().isReducedVersion());
    ASSERT_NE (tree().getRootItem(), nullptr);
    EXPECT_EQ (tree().getRootItem()->getName(), "rootItemReduced");
    EXPECT_TRUE (panel().getLeftBarFolders().isEmpty());
    EXPECT_TRUE (sideBarRows().isEmpty());

    // Files only, no ".sound" files: Kick Hard, snare, crash, Loop kick 90, kick, Bob pad.
    EXPECT_EQ (panel().getNumItems(), 6);
    EXPECT_EQ (dynamic_cast<SoundsTreeViewItem*> (tree().getRootItem()->getSubItem (0))->getItemHeight(), 44);

    // After loading the reduced tab shows its tags panel.
    EXPECT_TRUE (header().getTagsPanel().isVisible());
    auto item = headerItem (*tab);
    EXPECT_EQ (item.minimum, 150);
    EXPECT_EQ (item.maximum, 237);
    EXPECT_TRUE (kvtest::writeScreenshot (*tab, "SamplesTabReduced").existsAsFile());

    header().setTagsPanelVisible (false);
    item = headerItem (*tab);
    EXPECT_EQ (item.minimum, 95);
    EXPECT_EQ (item.maximum, 95);
    settle();
    EXPECT_EQ (panel().getY(), 97);
}

TEST_F (PanelFixture, ALayoutWithoutSizeLaysOutNothing)
{
    openTab (false);
    const auto before = panel().getBounds();
    tab->setBounds (0, 0, 0, 300);
    tab->resized();
    EXPECT_EQ (panel().getBounds(), before);
}

} // namespace SamplesTabTestFile
