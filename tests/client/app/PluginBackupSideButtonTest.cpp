// A plug-in backup as a person makes it in the running application: "Plugins Backup..." from
// the launch window's commands, then the "Plugins" button in the library's column with the
// bundle in its folder, a restore by a double-click on its row, and a hostile backup refused
// with its sentence. The service may hold a "Plugins" folder of its own already.

#include "ReachableViewsFixture.h"

#include "client/app/ApplicationCommandDispatcher.h"
#include "client/library/MediaLibManager.h"
#include "client/library/PluginsManager.h"
#include "client/ui/dialogs/KVPluginsBackupDialog.h"
#include "client/ui/library/rows/SoundsTreeViewItem.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "support/PeerPointer.h"
#include "support/client/HandMadeZip.h"
#include "support/client/PluginBundles.h"
#include "support/client/ServiceLibrary.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PluginBackupSideButtonTestFile
{

namespace
{
    /** The system notices shown while it lives, as "title|text". */
    struct ShownNotices : public KVNotificationCenter::Presenter
    {
        ShownNotices()  { KVNotificationCenter::install (this); }
        ~ShownNotices() override { KVNotificationCenter::install (nullptr); }

        void display (const juce::String& title, const juce::String& text, const juce::String&, juce::int64) override
        {
            std::lock_guard<std::mutex> guard (lock);
            shown.add (title + "|" + text);
        }

        juce::StringArray all()  { std::lock_guard<std::mutex> guard (lock); return shown; }

        std::mutex lock;
        juce::StringArray shown;
    };

    struct PluginBackupSideButton : public kvtest::ReachableViews
    {
        void SetUp() override
        {
            ReachableViews::SetUp();
            if (IsSkipped())
                return;
            // The folders every account has, which the first start's side buttons name.
            library.add ({ 6, 1, 1, "Instruments", "folder", {}, 0, {} });
            library.add ({ 7, 0, 0, "Factory", "folder", {}, 0, {} });
            library.add ({ 8, 0, 0, "Shared", "folder", {}, 0, {} });
        }

        /** The person chooses "Plugins Backup..." (Ctrl+P), leaves only VST3 ticked and
            presses "Ok" in the dialog that opens. */
        void backUpVst3 (kvtest::TestApplication& app)
        {
            auto pressed = std::make_shared<bool> (false);
            auto attempt = std::make_shared<std::function<void()>>();
            *attempt = [pressed, attempt]
            {
                if (auto* dialog = dynamic_cast<KVPluginsBackupDialog*> (juce::Component::getCurrentlyModalComponent()))
                {
                    auto& content = dialog->getContent();
                    for (const auto* format : { "LV2", "VST" })
                        if (auto* toggle = content.getToggle (format); toggle != nullptr && toggle->getToggleState())
                            toggle->triggerClick();
                    content.getOkButton().triggerClick();
                    *pressed = true;
                    *attempt = nullptr;
                    return;
                }
                juce::Timer::callAfterDelay (10, [attempt] { if (*attempt) (*attempt)(); });
            };
            juce::MessageManager::callAsync ([attempt] { if (*attempt) (*attempt)(); });

            auto* mappings = app.commandManager->getKeyMappings();
            EXPECT_TRUE (mappings->keyPressed (juce::KeyPress ('p', juce::ModifierKeys::commandModifier, 0), app.launchWindow.get()));
            EXPECT_TRUE (kvtest::pumpUntil ([&] { return *pressed && juce::Component::getCurrentlyModalComponent() == nullptr; }, 10000));
        }

        /** The row of the shown tree with that title, or null. */
        static SoundsTreeViewItem* shownRow (KorvanthellMediaLibPanel& panel, const juce::String& name)
        {
            auto* root = panel.getLibraryTree().getRootItem();
            for (auto* item = root != nullptr ? root->getNextItem (true) : nullptr; item != nullptr; item = item->getNextItem (true))
                if (auto* row = dynamic_cast<SoundsTreeViewItem*> (item); row != nullptr && row->getName() == name)
                    return row;
            return nullptr;
        }

        /** The person double-clicks the row's title. */
        static void doubleClickRow (kvtest::PeerPointer& pointer, KorvanthellMediaLibPanel& panel, SoundsTreeViewItem& row)
        {
            panel.getLibraryTree().updateNow();
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return row.getComponent() != nullptr && row.getComponent()->isShowing(); }, 5000));
            auto* component = row.getComponent();
            pointer.doubleClick (pointer.at (*component, { component->getTitleX() + 6, component->getHeight() / 2 }));
        }

        /** The service's record of the backed-up bundle now holds these bytes. */
        void replaceStoredBackup (const juce::MemoryBlock& bytes)
        {
            const std::lock_guard<std::mutex> guard (library.lock);
            for (auto& item : library.items)
                if (item.name == "Echo.vst3")
                {
                    item.hash = juce::SHA256 (bytes).toHexString();
                    item.size = (juce::int64) bytes.getSize();
                    s.session.service.putStored (item.stored, std::string ((const char*) bytes.getData(), bytes.getSize()));
                }
        }

        /** A backup and its restores, along the person's path. */
        void backUpAndRestore (bool serviceHasTheFolder)
        {
            if (serviceHasTheFolder)
                library.add ({ 5, 1, 1, "Plugins", "folder", {}, 0, {} });

            const auto bundle = kvtest::installEchoBundle (s.session.home());
            const auto original = kvtest::hashesOf (bundle);

            auto access = start();
            auto& app = access.app;
            auto* panel = access.openLibraryFolder ("Personal");
            ASSERT_NE (panel, nullptr);
            ASSERT_TRUE (kvtest::pumpUntil ([] { auto* l = MediaLibManager::getInstanceWithoutCreating(); return l != nullptr && ! l->isSyncScheduled(); }, 20000));
            EXPECT_EQ (access.tabButton ("Plugins", 1), nullptr);

            // The backup ends with the folder's button in the library's column.
            backUpVst3 (app);
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return MediaLibManager::getInstance()->getNumTasks() == 0 && access.tabButton ("Plugins", 1) != nullptr; }, 20000))
                << "no side button for the backups";
            EXPECT_EQ (library.itemsIn ("Plugins").size(), 1u);

            // Its folder lists the bundle.
            access.open ("Plugins", 1);
            ASSERT_TRUE (kvtest::pumpUntil ([&]
            {
                auto* root = dynamic_cast<SoundsTreeViewItem*> (panel->getLibraryTree().getRootItem());
                return root != nullptr && root->getFile() == PluginsManager::getInstance()->getPlugins() && shownRow (*panel, "Echo.vst3") != nullptr;
            }, 5000));
            kvtest::pumpFor (500); // the empty library's sentence fades out over 350 ms
            kvtest::writeScreenshot (*app.launchWindow, serviceHasTheFolder ? "PluginBackupSideButton-ServiceFolder" : "PluginBackupSideButton");

            // Gone from this computer, the bundle comes back whole at a double-click on its row.
            kvtest::PeerPointer pointer (*app.launchWindow);
            ASSERT_TRUE (bundle.deleteRecursively());
            s.alerts.answer = 0;   // "Install"
            const int asked = s.alerts.asked.size();
            doubleClickRow (pointer, *panel, *shownRow (*panel, "Echo.vst3"));
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return s.alerts.asked.size() > asked; }, 20000)) << "the double-click offered no restore";
            ASSERT_TRUE (kvtest::pumpUntil ([] { return MediaLibManager::getInstance()->getNumTasks() == 0; }, 20000));
            EXPECT_TRUE (s.alerts.asked.getReference (s.alerts.asked.size() - 1).startsWith ("Restore plug-in|Install Echo.vst3 into "));
            EXPECT_EQ (kvtest::hashesOf (bundle), original);

            // A hostile backup restored the same way is refused with its reason, and nothing is
            // written.
            {
                ShownNotices notices;
                replaceStoredBackup (kvtest::HandMadeZip().link ("Contents/up", "..").bytes());
                ASSERT_TRUE (bundle.deleteRecursively());
                doubleClickRow (pointer, *panel, *shownRow (*panel, "Echo.vst3"));
                EXPECT_TRUE (kvtest::pumpUntil ([&] { return ! notices.all().isEmpty(); }, 20000));
                ASSERT_TRUE (kvtest::pumpUntil ([] { return MediaLibManager::getInstance()->getNumTasks() == 0; }, 20000));
                EXPECT_EQ (notices.all().joinIntoString (" / "),
                           "Plug-in not restored!|Echo.vst3 could not be installed into " + bundle.getParentDirectory().getFullPathName()
                               + ": the backup holds a link, which no plug-in is installed with.");
                EXPECT_FALSE (bundle.exists());
            }
        }

        kvtest::ServiceLibrary library { s.session.service };
    };
}

TEST_F (PluginBackupSideButton, ABackupIntoTheServicesOwnPluginsFolderGetsItsSideButtonAndIsRestoredByADoubleClick)
{
    backUpAndRestore (true);
}

TEST_F (PluginBackupSideButton, ABackupIntoAPluginsFolderTheClientRegistersGetsItsSideButtonAndIsRestoredByADoubleClick)
{
    backUpAndRestore (false);
}

} // namespace PluginBackupSideButtonTestFile
