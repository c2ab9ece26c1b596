// The library panel: selection helpers, keys, the rows' trees following the library, the
// tab badge and the mouse selection.

#include "PanelFixture.h"

#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/model/UtilsManager.h"
#include "client/model/records/KVNotification.h"
#include "support/client/RecordingTabsPanel.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PanelTestFile
{

using kvtest::PanelFixture;
using kvtest::pumpUntil;

namespace
{
    juce::StringArray namesOf (const juce::Array<KVMediaLibFile*>& files)
    {
        juce::StringArray names;
        for (auto* f : files)
            names.add (f->getName (false));
        return names;
    }
}

TEST_F (PanelFixture, FileSelectionTakesWholeFoldersOnlyWhenFullyTicked)
{
    openTab (false);
    show ("Personal");

    auto* drums = row ("Drums");
    drums->setChecked (true);

    juce::Array<KVMediaLibFile*> files;
    panel().getFileSelection (row ("Personal"), files, true);
    EXPECT_EQ (namesOf (files), juce::StringArray { "Drums" });

    // One sub-row unticked: the ticked files one by one (the ticked folder "Old" whole).
    row ("snare.wav")->setChecked (false);
    files.clear();
    panel().getFileSelection (row ("Personal"), files, true);
    EXPECT_EQ (namesOf (files), (juce::StringArray { "Kick Hard.wav", "Old" }));

    // Someone else's items are never in an own-only selection.
    show ("Shared");
    row ("Bob pad.wav")->setChecked (true);
    files.clear();
    panel().getFileSelection (row ("Shared"), files, true);
    EXPECT_TRUE (files.isEmpty());
    panel().getFileSelection (row ("Shared"), files, false);
    EXPECT_EQ (namesOf (files), juce::StringArray { "Bob pad.wav" });
}

TEST_F (PanelFixture, KeysWorkOnTheShownTree)
{
    openTab (false);
    show ("Personal");
    auto& p = panel();

    // Ctrl is the Command key here.
    const auto ctrl = juce::ModifierKeys::commandModifier;
    EXPECT_TRUE (p.keyPressed (juce::KeyPress ('a', ctrl, 'a'), &p));
    EXPECT_TRUE (row ("snare.wav")->getIsChecked());

    const int before = tree().getRootItem()->getNumSubItems();
    EXPECT_TRUE (p.keyPressed (juce::KeyPress ('n', ctrl, 'n'), &p));
    EXPECT_EQ (tree().getRootItem()->getNumSubItems(), before + 1);

    // Cmd+N under a root without item: not handled.
    tab->sideButtonClicked (4);
    EXPECT_FALSE (p.keyPressed (juce::KeyPress ('n', ctrl, 'n'), &p));

    // Hidden: no key is handled.
    p.setVisible (false);
    EXPECT_FALSE (p.keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &p));
    p.setVisible (true);
    EXPECT_FALSE (p.keyPressed (juce::KeyPress ('x'), &p));
}

TEST_F (PanelFixture, RowTreesFollowTheLibraryAndLeaveRemovedNodes)
{
    openTab (false);
    auto& trees = panel().getTrees();
    auto* root = trees.getRootItem();
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (dynamic_cast<SoundsTreeViewItem*> (root->getSubItem (0))->getFile(), KVMediaLibFile::favoritesFile);
    EXPECT_EQ (root->getNumSubItems(), 4);   // Favorites, User, Factory, Shared

    // The next sync without "snare.wav": its row leaves the tree on the message thread.
    auto json = juce::String (panelLibraryJson()).replace (
        R"({"id":12,"type":"file","name":"snare.wav","owner":1,"rating":3,"tempo":90,"tags":[1],"modified":"2024-01-01","size":900},)", "");
    ASSERT_NE (json, juce::String (panelLibraryJson()));
    session.service.on ("GET", "/api/media", FakeReply::json (json.toStdString()));
    auto* drums = row ("Drums");
    const int rows = drums->getNumSubItems();
    MediaLibManager::getInstance()->updateMediaLibAsync();
    ASSERT_TRUE (pumpUntil ([drums, rows] { return drums->getNumSubItems() == rows - 1; }, 20000));
    EXPECT_EQ (row ("snare.wav"), nullptr);
    EXPECT_EQ (drums->getNumOrphanRows(), 1);
}

TEST_F (PanelFixture, ATabWithoutAPlaceInTheTabColumnShowsNoBadge)
{
    // The launch window gives its library tab the place of the "Sound Library" button (its
    // test counts the badge there); a tab that was never given a place shows none.
    openTab (false);
    kvtest::RecordingTabsPanel tabs;
    tab->setTabbedPanelInterface (&tabs);
    ASSERT_LT (tab->getIndex(), 0);

    auto* utils = UtilsManager::getInstance();
    {
        const juce::ScopedLock lock (utils->getNotificationsLock());
        auto record = juce::JSON::parse (R"({"id":1,"type":"media_item_shared","read":true})");
        utils->accessNotifications().add (new KVNotification (record));
    }
    tabs.events = -1;
    panel().actionListenerCallback ("Notifications");
    EXPECT_EQ (tabs.events, -1);

    // A panel in no tab sets no badge either.
    tab->setIndex (2);
    panel().setTabContent (nullptr);
    panel().actionListenerCallback ("Notifications");
    EXPECT_EQ (tabs.events, -1);
    tab->setTabbedPanelInterface (nullptr);

    const juce::ScopedLock lock (utils->getNotificationsLock());
    utils->accessNotifications().clear();
}

TEST_F (PanelFixture, FoldersPinnedTogetherKeepTheirOrder)
{
    openTab (false);

    // The tab inside a launch window's tab column, as the side bar's buttons need.
    KVLaunchWindowTabbedPanel tabs;
    const auto layer0 = tabs.addLayer();
    const auto layer1 = tabs.addLayer();
    juce::ignoreUnused (layer0);
    window->removeChildComponent (tab.get());
    tabs.addTab (layer1, tab.get());
    for (auto* folder : panel().getLeftBarFolders())
        tabs.addButton ((unsigned long) layer1, folder->getName(), {}, tab.get(), -1);
    tabs.setActiveTab (layer1, 0, false);
    ASSERT_EQ (panel().findParentComponentOfClass<KVLaunchWindowTabbedPanel>(), &tabs);

    juce::Array<KVMediaLibFile*> carried { row ("Drums")->getFile(), row ("Kick Hard.wav")->getFile(), row ("Old")->getFile() };
    panel().pinFoldersToLeftBar (carried, 1);

    const juce::StringArray expected { "Factory", "Drums", "Old", "Personal", "Shared", "Instruments", "Favorites" };
    EXPECT_EQ (sideBarRows(), expected);
    juce::StringArray folders, buttons;
    for (auto* folder : panel().getLeftBarFolders())
        folders.add (folder->getName());
    EXPECT_EQ (folders, expected);
    auto* bar = tabs.getBar (layer1);
    for (int i = 0; i < bar->getNumOfButtons(); ++i)
        buttons.add (bar->buttonByIndex ((unsigned long) i)->getButtonText());
    EXPECT_EQ (buttons, expected);

    // A folder pinned already is not pinned twice.
    panel().pinFoldersToLeftBar ({ row ("Drums")->getFile() }, -1);
    EXPECT_EQ (sideBarRows(), expected);

    tabs.getContentArea().removeChildComponent (tab.get());
    window->addAndMakeVisible (*tab);
}

} // namespace PanelTestFile
