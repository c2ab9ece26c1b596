// A plug-in backup as a person makes it and brings it back, in the library's samples tab inside
// the launch window's tab column: "Plugins Backup..." with VST3 ticked, then, in the same run,
// the side bar's "Plugins" folder lists the bundle, the search finds it, and a double-click on
// its row restores it whole after it was deleted.

#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/ui/dialogs/KVPluginsBackupDialog.h"
#include "client/ui/library/KVSamplesTab.h"
#include "client/ui/library/header/KVSoundLibraryHeaderBar.h"
#include "client/ui/library/panel/KorvanthellMediaLibPanel.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "support/PeerPointer.h"
#include "support/Screenshots.h"
#include "support/client/LibraryFixture.h"
#include "support/client/PluginBundles.h"
#include "support/client/ServiceLibrary.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PluginBackupsTestFile
{

using kvtest::pumpUntil;

namespace
{
    struct PluginBackups : public kvtest::LibraryFixture
    {
        void SetUp() override
        {
            LibraryFixture::SetUp();
            session.service.on ("GET", "/api/media/tags", FakeReply::json (tagsJson()));
            service()->getDatabase()->setUploadMedia (true);

            // The folders of every account, which the first start's side buttons name.
            library.add ({ 6, 1, 1, "Instruments", "folder", {}, 0, {} });
            library.add ({ 7, 0, 0, "Factory", "folder", {}, 0, {} });
            library.add ({ 8, 0, 0, "Shared", "folder", {}, 0, {} });
        }

        void TearDown() override
        {
            closeLibrary();
            LibraryFixture::TearDown();
        }

        /** The samples tab goes with its window, as when the program ends. */
        void closeLibrary()
        {
            if (samples != nullptr)
                panel().waitForWorkers (20000);
            if (tabs != nullptr && samples != nullptr)
                tabs->getContentArea().removeChildComponent (samples.get());
            pointer.reset();
            window.reset();
            tabs.reset();
            samples.reset();
        }

        /** The samples tab in the launch window's tab column with the side buttons a first
            start gives, on the screen, entered as "Sound Library" enters it; true once the
            library shows. */
        bool openLibrary()
        {
            window = std::make_unique<juce::Component>();
            window->setBounds (0, 0, 1000, 700);
            tabs = std::make_unique<KVLaunchWindowTabbedPanel>();
            tabs->addLayer();
            const auto layer1 = tabs->addLayer();
            samples = std::make_unique<KVSamplesTab> (false);
            tabs->addTab (layer1, samples.get());
            samples->setTabbedPanelInterface (tabs.get());
            for (const auto& name : KVLaunchWindowInterface::defaultSideButtons())
                tabs->addButton ((unsigned long) layer1, name, {}, samples.get(), -1);

            window->addAndMakeVisible (*tabs);
            tabs->setBounds (window->getLocalBounds());
            window->addToDesktop (0);
            window->setVisible (true);
            tabs->pushLayer (1);
            pointer = std::make_unique<kvtest::PeerPointer> (*window);

            return pumpUntil ([this]
            {
                return tab().isShowing()
                    && panel().getLeftBarFolders().size() == KVLaunchWindowInterface::defaultSideButtons().size()
                    && panel().getLibraryTree().getRootItem() != nullptr;
            }, 20000);
        }

        KVSamplesTab& tab()                 { return *samples; }
        KorvanthellMediaLibPanel& panel()   { return *tab().getLibPanel(); }

        /** The side button of that name, or null. */
        KVLaunchWindowTabBarButton* sideButton (const juce::String& name) const
        {
            auto* bar = tabs->getBar (1);
            for (int i = 0; bar != nullptr && i < bar->getNumOfButtons(); ++i)
                if (auto* button = bar->buttonByIndex ((unsigned long) i); button != nullptr && button->getButtonText() == name)
                    return button;
            return nullptr;
        }

        /** The person opens "Plugins Backup...", leaves only VST3 ticked and presses "Ok". */
        void backUpVst3()
        {
            KVPluginsBackupDialog dialog;
            dialog.enterModalState (true);
            auto& content = dialog.getContent();
            for (const auto* format : { "LV2", "VST" })
                if (auto* toggle = content.getToggle (format); toggle != nullptr && toggle->getToggleState())
                    toggle->triggerClick();
            content.getOkButton().triggerClick();
            EXPECT_TRUE (pumpUntil ([&] { return ! dialog.isCurrentlyModal(); }, 5000)) << "Ok closes the dialog";
        }

        /** The row of the shown tree with that title, or null. */
        SoundsTreeViewItem* shownRow (const juce::String& name)
        {
            auto* root = panel().getLibraryTree().getRootItem();
            for (auto* item = root != nullptr ? root->getNextItem (true) : nullptr; item != nullptr; item = item->getNextItem (true))
                if (auto* row = dynamic_cast<SoundsTreeViewItem*> (item); row != nullptr && row->getName() == name)
                    return row;
            return nullptr;
        }

        kvtest::ServiceLibrary library { session.service };
        std::unique_ptr<juce::Component> window;
        std::unique_ptr<KVLaunchWindowTabbedPanel> tabs;
        std::unique_ptr<KVSamplesTab> samples;
        std::unique_ptr<kvtest::PeerPointer> pointer;
    };
}

TEST_F (PluginBackups, ABackupIsListedFoundAndRestoredInTheSameRun)
{
    const auto bundle = kvtest::installEchoBundle (session.home());
    const auto original = kvtest::hashesOf (bundle);
    ASSERT_EQ (original.size(), 7u);   // 4 folders and 3 files

    ASSERT_TRUE (openLibrary());
    EXPECT_EQ (sideButton ("Plugins"), nullptr);

    // The backup ends with a side button of the "Plugins" folder, holding the bundle.
    backUpVst3();
    ASSERT_TRUE (pumpUntil ([this] { return service()->getNumTasks() == 0 && sideButton ("Plugins") != nullptr; }, 20000));
    EXPECT_TRUE (notices.all().contains ("Success|New files are added to media Library")) << notices.all().joinIntoString (" / ");
    EXPECT_EQ (library.itemsIn ("Plugins").size(), 1u);

    auto* button = sideButton ("Plugins");
    button->triggerClick();
    auto* plugins = PluginsManager::getInstance()->getPlugins();
    ASSERT_TRUE (pumpUntil ([&]
    {
        auto* root = dynamic_cast<SoundsTreeViewItem*> (panel().getLibraryTree().getRootItem());
        return root != nullptr && root->getFile() == plugins && shownRow ("Echo.vst3") != nullptr;
    }, 5000));
    panel().getLibraryTree().updateNow();
    pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 5000);
    EXPECT_FALSE (samples->getEmptyView()->isVisible()) << "the folder lists the bundle, not an empty library";
    kvtest::writeScreenshot (*window, "PluginBackupsFolder");

    // The search finds it there.
    auto& field = tab().getHeaderBar()->getSearchField();
    field.setText ("Echo", true);
    ASSERT_TRUE (pumpUntil ([this] { return ! panel().isSearchRunning() && panel().isFilterApplied(); }, 10000));
    EXPECT_TRUE (shownRow ("Echo.vst3")->visible);
    field.setText ({}, true);
    ASSERT_TRUE (pumpUntil ([this] { return ! panel().isSearchRunning() && ! panel().isFilterApplied(); }, 10000));

    // The bundle is gone from this computer; a double-click on its row restores it, and every
    // file is back with the hash it had.
    ASSERT_TRUE (bundle.deleteRecursively());
    panel().getLibraryTree().updateNow();
    pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 5000);
    auto* echo = shownRow ("Echo.vst3");
    ASSERT_NE (echo, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return echo->getComponent() != nullptr && echo->getComponent()->isShowing(); }, 5000));
    auto* component = echo->getComponent();
    alerts.presetAnswer = 0;   // "Install"
    pointer->doubleClick (pointer->at (*component, { component->getTitleX() + 6, component->getHeight() / 2 }));
    ASSERT_TRUE (pumpUntil ([&] { return alerts.questionsAsked() > 0; }, 20000)) << "the double-click offered no restore";
    ASSERT_TRUE (pumpUntil ([] { return service()->getNumTasks() == 0; }, 20000));
    EXPECT_TRUE (alerts.lastQuestion().startsWith ("Restore plug-in|Install Echo.vst3 into ")) << alerts.lastQuestion();
    EXPECT_EQ (kvtest::hashesOf (bundle), original);
}


TEST_F (PluginBackups, APluginsFolderTakenOffTheSideBarStaysOffAfterARestartUntilTheNextBackup)
{
    const auto echo = kvtest::installEchoBundle (session.home());
    ASSERT_TRUE (openLibrary());
    backUpVst3();
    ASSERT_TRUE (pumpUntil ([this] { return service()->getNumTasks() == 0 && sideButton ("Plugins") != nullptr; }, 20000));

    // The person drags the button off the side bar, beyond the window's edge.
    {
        auto* button = sideButton ("Plugins");
        const auto centre = pointer->at (*button, button->getLocalBounds().getCentre());
        pointer->press (centre);
        pointer->dragTo ({ -60, centre.y });
        pointer->release();
        ASSERT_TRUE (pumpUntil ([this] { return sideButton ("Plugins") == nullptr; }));
    }

    // The program starts again on the same database: the library is looked at anew, with the
    // backup it held before, and the folder stays off the side bar.
    closeLibrary();
    ASSERT_TRUE (openLibrary()) << "the side bar a first start gives, and no more";
    EXPECT_EQ (sideButton ("Plugins"), nullptr);
    EXPECT_EQ (library.itemsIn ("Plugins").size(), 1u);

    // A new backup brings it back.
    ASSERT_TRUE (echo.copyDirectoryTo (echo.getSiblingFile ("Delay.vst3")));
    backUpVst3();
    ASSERT_TRUE (pumpUntil ([this] { return service()->getNumTasks() == 0 && sideButton ("Plugins") != nullptr; }, 20000));
    EXPECT_GE (library.itemsIn ("Plugins").size(), 2u);
}

TEST_F (PluginBackups, ABackupThatArrivesAfterALibraryShownWithoutTheFolderIsPinned)
{
    // The service takes no folder at first: the library shows without a "Plugins" folder.
    library.refuseFolders = true;
    ASSERT_TRUE (openLibrary());
    ASSERT_TRUE (pumpUntil ([] { return ! service()->isSyncScheduled(); }, 20000));
    ASSERT_EQ (PluginsManager::getInstance()->getPlugins(), nullptr);

    // A backup made on another computer of the person's arrives with the next sync.
    library.refuseFolders = false;
    library.add ({ 9, 1, 1, "Plugins", "folder", {}, 0, {} });
    library.add ({ 90, 9, 1, "Echo.vst3", "file", "00", 10, "echo" });
    service()->updateMediaLibAsync();
    EXPECT_TRUE (pumpUntil ([this] { return ! service()->isSyncScheduled() && sideButton ("Plugins") != nullptr; }, 20000))
        << "the backup that came is not shown";
}

} // namespace PluginBackupsTestFile
