// The plug-in list window: crash-list entries shown as deactivated rows, the sort order kept
// in the host settings file, removal, the folder opener, and scans with their dialogs.

#include "plugin/host/NewPluginListComponent.h"
#include "plugin/host/PluginHostSettings.h"

#include "HostTestSupport.h"
#include "support/Screenshots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace PluginListWindowTestFile
{

namespace
{
    juce::PluginDescription described (const juce::String& name, const juce::String& format, const juce::String& category,
                                       const juce::String& file)
    {
        juce::PluginDescription d;
        d.name = d.descriptiveName = name;
        d.pluginFormatName = format;
        d.manufacturerName = "Maker " + name;
        d.category = category;
        d.version = "1.0";
        d.fileOrIdentifier = file;
        d.uniqueId = name.hashCode();
        return d;
    }

    /** A format that lists fixed identifiers from any folder; "bad" ones give no plug-in. */
    class FolderFormat : public kvtest::TestPluginFormat
    {
    public:
        explicit FolderFormat (juce::FileSearchPath defaults) : defaultFolders (std::move (defaults)) {}

        juce::String getName() const override                  { return "KVFolder"; }
        bool canScanForPlugins() const override                 { return true; }
        juce::FileSearchPath getDefaultLocationsToSearch() override { return defaultFolders; }
        juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override
        {
            if (onSearch)
                onSearch();
            return { "kvfolder:bad1", "kvfolder:good", "kvfolder:bad2" };
        }
        void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& found, const juce::String& id) override
        {
            ++loads;
            if (onLoad)
                onLoad();
            if (! id.contains ("bad"))
                found.add (new juce::PluginDescription (described ("Good", getName(), "Effect", id)));
        }

        juce::FileSearchPath defaultFolders;
        int loads = 0;
        std::function<void()> onLoad;   // runs inside each load, while the scan is under way
        std::function<void()> onSearch; // runs inside the search of the folders
    };

    struct ListWindow : ::testing::Test
    {
        ListWindow()
        {
            PluginHostSettings::deleteInstance();
            auto* settings = PluginHostSettings::getInstance();
            sandbox.manager->setPropertiesFile (settings->getPropertiesFile());
            list().addType (described ("Beta", "VST3", "Effect", (sandbox.folder / "b/Beta.vst3").getFullPathName()));
            list().addType (described ("Alpha", "LV2", "", "http://example.org/alpha"));
        }

        ~ListWindow() override
        {
            window.reset();
            PluginHostSettings::deleteInstance();
        }

        juce::KnownPluginList& list()                   { return sandbox.manager->getExternalPluginList(); }

        void open()
        {
            window = NewPluginListComponent::createFor (*sandbox.manager);
            window->setSize (600, 400);
        }

        kvtest::HostSandbox sandbox;
        std::unique_ptr<NewPluginListComponent> window;
    };
}

TEST_F (ListWindow, CrashListEntriesShowAsDeactivatedRowsAndTheListIsDeleted)
{
    const auto pedal = sandbox.manager->getDeadMansPedalFile();
    ASSERT_TRUE (pedal.replaceWithText ("/plugins/Crashy.vst3\n", true, true, "\n"));
    open();

    EXPECT_FALSE (pedal.exists());
    ASSERT_EQ (window->getTable().getNumRows(), 3);
    const auto name = window->getCellLook (2, 1), description = window->getCellLook (2, 5);
    EXPECT_EQ (name.text, "/plugins/Crashy.vst3");
    EXPECT_EQ (name.colour, juce::Colours::red);
    EXPECT_EQ (description.text, "Deactivated after failing to initialise correctly");

    // Type rows: black names, grey other columns, "-" for no category, descriptive name only
    // when it differs.
    int alpha = list().getTypes()[0].name == "Alpha" ? 0 : 1;
    EXPECT_EQ (window->getCellLook (alpha, 1).colour, juce::Colours::black);
    EXPECT_EQ (window->getCellLook (alpha, 3).text, "-");
    EXPECT_EQ (window->getCellLook (alpha, 3).colour, juce::Colours::grey);
    EXPECT_EQ (window->getCellLook (alpha, 5).text, "1.0");

    kvtest::writeScreenshot (*window, "NewPluginListComponent");

    // Removing a blacklisted row takes the file off the blacklist.
    window->getTable().selectRow (2);
    window->removeSelected();
    EXPECT_TRUE (list().getBlacklistedFiles().isEmpty());
    window->getTable().selectRow (0);
    window->optionsMenuChosen (2);
    EXPECT_EQ (list().getNumTypes(), 1);
}

TEST_F (ListWindow, SortColumnAndDirectionAreKeptInTheSettingsFile)
{
    open();
    window->getTable().getHeader().setSortColumnId (2, false);   // Format, backwards
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return sandbox.manager->getSortMethod() == 4; }));
    EXPECT_FALSE (sandbox.manager->isForwardSort());
    EXPECT_EQ (list().getTypes()[0].pluginFormatName, "VST3");

    const auto file = PluginsManager::getHostSettingsFile();
    EXPECT_EQ (file.getParentDirectory(), sandbox.folder / "config/Korvanthell");
    EXPECT_TRUE (file.loadFileAsString().contains ("pluginSortMethod"));

    // A new process: the settings and the manager are read again from the file.
    window.reset();
    PluginHostSettings::deleteInstance();
    PluginsManager::deleteInstance();
    sandbox.manager = PluginsManager::getInstance();
    sandbox.manager->setPropertiesFile (PluginHostSettings::getInstance()->getPropertiesFile());
    EXPECT_EQ (sandbox.manager->getSortMethod(), 4);

    open();
    EXPECT_EQ (window->getTable().getHeader().getSortColumnId(), 2);
    EXPECT_FALSE (window->getTable().getHeader().isSortedForwards());

    for (int method = 1; method <= 4; ++method)
        EXPECT_EQ (NewPluginListComponent::sortMethodForColumn (NewPluginListComponent::sortColumnForMethod (method)), method);
    EXPECT_EQ (NewPluginListComponent::sortColumnForMethod (0), 0);
    EXPECT_EQ (NewPluginListComponent::sortMethodForColumn (5), 1);
}

TEST_F (ListWindow, OptionsMenuAndTheFolderOpener)
{
    const auto bundle = sandbox.folder / "b/Beta.vst3";
    ASSERT_TRUE (bundle.createDirectory());
    open();

    juce::Array<juce::File> opened;
    const auto previous = NewPluginListComponent::folderOpener;
    NewPluginListComponent::folderOpener = [&] (const juce::File& f) { opened.add (f); };

    const int beta = list().getTypes()[0].name == "Beta" ? 0 : 1;
    window->getTable().selectRow (1 - beta);
    EXPECT_FALSE (window->canShowSelectedFolder());     // an identifier, not a file
    window->getTable().selectRow (beta);
    EXPECT_TRUE (window->canShowSelectedFolder());
    window->optionsMenuChosen (3);
    NewPluginListComponent::folderOpener = previous;
    EXPECT_EQ (opened, juce::Array<juce::File> ({ bundle.getParentDirectory() }));

    // The menu: scans only for formats that can scan, items enabled by the selection.
    const auto menu = window->createOptionsMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().text);
    EXPECT_TRUE (texts.contains ("Scan for new or updated VST3 plug-ins"));
    EXPECT_TRUE (texts.contains ("Scan for new or updated LV2 plug-ins"));
    EXPECT_FALSE (texts.contains ("Scan for new or updated KVTest plug-ins"));

    // Files that are gone: the missing VST3 goes, the LV2 identifier is asked of its format.
    bundle.deleteRecursively();
    window->removeMissingPlugins();
    EXPECT_EQ (list().getTypeForFile (bundle.getFullPathName()), nullptr);

    window->optionsMenuChosen (1);
    EXPECT_EQ (list().getNumTypes(), 0);
}

TEST_F (ListWindow, HomeFolderWarningAndCancelEndsTheScanAtTheNextTick)
{
    open();
    FolderFormat format (juce::FileSearchPath ((sandbox.folder / "plugins").getFullPathName()));
    window->scanFor (format);

    auto* scanner = window->getCurrentScanner();
    ASSERT_NE (scanner, nullptr);
    EXPECT_TRUE (scanner->getPathChooserWindow().isCurrentlyModal());
    EXPECT_EQ (scanner->getPathList().getPath().toString(), (sandbox.folder / "plugins").getFullPathName());
    kvtest::writeScreenshot (scanner->getPathChooserWindow(), "PluginScanFolderChooser");

    // The home folder is one a user should not scan.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_TRUE (NewPluginListComponent::Scanner::isStupidPath (home));
    EXPECT_TRUE (NewPluginListComponent::Scanner::isStupidPath (juce::File ("/")));
    EXPECT_FALSE (NewPluginListComponent::Scanner::isStupidPath (sandbox.folder / "plugins"));
    scanner->getPathList().setPath (juce::FileSearchPath (home.getFullPathName()));
    scanner->getPathChooserWindow().exitModalState (1);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return scanner->getWarning() != nullptr; }));
    auto* warning = dynamic_cast<juce::AlertWindow*> (scanner->getWarning());
    ASSERT_NE (warning, nullptr);
    EXPECT_EQ (warning->getName(), "Plugin Scanning");
    EXPECT_TRUE (scanner->getWarningText().contains ("Are you sure you want to scan the folder \"" + home.getFullPathName() + "\"?"));
    // The scan runs behind the progress window; "Cancel", pressed while the first plug-in
    // loads, ends it at the next tick with the failures found so far. (The whole scan can pass
    // within one turn of the message loop, so the test presses from inside the scan, not
    // between two turns; the scanner is gone once the scan has ended.)
    bool scanning = false, progressShown = false;
    format.onLoad = [&]
    {
        if (format.loads != 1)
            return;
        scanning = scanner->isScanning();
        progressShown = scanner->getProgressWindow().isCurrentlyModal();
        scanner->getProgressWindow().exitModalState (0);
    };
    warning->exitModalState (1);

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window->getCurrentScanner() == nullptr; }));
    EXPECT_TRUE (scanning);
    EXPECT_TRUE (progressShown);
    EXPECT_LE (format.loads, 2);
    if (auto* report = window->lastScanReport.getComponent())
    {
        report->exitModalState (1);
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return window->lastScanReport == nullptr; }));
    }
    EXPECT_EQ (sandbox.manager->getPropertiesFile()->getValue ("lastPluginScanPath_KVFolder"), home.getFullPathName());
}

TEST_F (ListWindow, AFormatWithoutFoldersScansAtOnceAndReportsItsFailures)
{
    open();
    FolderFormat format ({});
    window->scanFor (format);

    auto* scanner = window->getCurrentScanner();
    ASSERT_NE (scanner, nullptr);
    EXPECT_FALSE (scanner->getPathChooserWindow().isCurrentlyModal());
    EXPECT_TRUE (scanner->isScanning());

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window->getCurrentScanner() == nullptr; }, 10000));
    EXPECT_EQ (format.loads, 3);
    EXPECT_NE (list().getTypeForFile ("kvfolder:good"), nullptr);

    auto* report = dynamic_cast<juce::AlertWindow*> (window->lastScanReport.getComponent());
    ASSERT_NE (report, nullptr);
    EXPECT_EQ (report->getName(), "Scan complete");
    EXPECT_TRUE (window->lastScanReportText.endsWith (":\n\nkvfolder:bad2, kvfolder:bad1"));
    report->exitModalState (1);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return window->lastScanReport == nullptr; }));
}

// The folders are searched off the message thread: a search that takes long (a large folder)
// leaves the host's windows answering, and the scan goes on once it ends.
TEST_F (ListWindow, TheSearchOfTheFoldersLeavesTheMessageThreadAnswering)
{
    open();
    FolderFormat format ({});
    std::atomic<bool> answered { false }, searchOnMessageThread { false };
    format.onSearch = [&]
    {
        searchOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        juce::MessageManager::callAsync ([&answered] { answered = true; });
        // The search lasts until the message thread has answered, or five seconds.
        for (int waited = 0; ! answered && waited < 500; ++waited)
            juce::Thread::sleep (10);
    };
    window->scanFor (format);
    auto* scanner = window->getCurrentScanner();
    ASSERT_NE (scanner, nullptr);
    EXPECT_TRUE (scanner->isScanning());

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window->getCurrentScanner() == nullptr; }, 20000));
    EXPECT_FALSE (searchOnMessageThread);
    EXPECT_TRUE (answered);
    EXPECT_EQ (format.loads, 3);
    EXPECT_NE (list().getTypeForFile ("kvfolder:good"), nullptr);
    if (auto* report = window->lastScanReport.getComponent())
    {
        report->exitModalState (1);
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return window->lastScanReport == nullptr; }));
    }
}

} // namespace PluginListWindowTestFile
