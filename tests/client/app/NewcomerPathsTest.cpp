// Paths a newcomer takes in the first hour, in the running application after a login, driven by
// clicks and keys through the launch window's peer: the library's folder rows open, the project
// tree shows the revisions the first scan made relevant, and play without a sound card says so.

#include "ReachableViewsFixture.h"

#include "client/library/AudioPlayManager.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "client/ui/projects/KVNewProjectTab.h"
#include "client/ui/projects/local/KVNewProjectMainView.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "common/preview/PrelistenManager.h"
#include "support/PeerPointer.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace NewcomerPathsTestFile
{

using kvtest::ReachableViews;

namespace
{
    /** Drums and Keys of the user's own, and a folder Mira shared, in the Personal folder. */
    const std::string personalFolders = R"(
        {"id":40,"type":"folder","name":"Drums","owner":1,"content":[
            {"id":41,"type":"file","name":"kick.wav","owner":1},{"id":44,"type":"file","name":"snare.wav","owner":1}]},
        {"id":42,"type":"folder","name":"Keys","owner":1,"content":[{"id":43,"type":"file","name":"piano.wav","owner":1}]},
        {"id":45,"type":"folder","name":"From Mira","owner":2,"content":[{"id":46,"type":"file","name":"pad.wav","owner":2}]})";

    /** The application without a sound card: previews have no output. */
    struct Newcomer : public ReachableViews
    {
        Newcomer()
        {
            PrelistenManager::setOpensAudioDevice (false);
            s.session.service.on ("GET", "/api/media", FakeReply::json (kvtest::libraryWithPersonal (personalFolders)));
        }

        ~Newcomer() override
        {
            s.app.reset();
            PrelistenManager::setOpensAudioDevice (true);
        }

        /** The person logs in and opens the library's Personal folder, until the sync shows its
            folders. */
        ::testing::AssertionResult openLibrary()
        {
            auto access = start();
            panel = access.openLibraryFolder ("Personal");
            if (panel == nullptr)
                return ::testing::AssertionFailure() << "no library panel";
            pointer = std::make_unique<kvtest::PeerPointer> (*s.app->launchWindow);
            const bool shown = kvtest::pumpUntil ([this]
            {
                for (const auto* name : { "Drums", "Keys", "From Mira" })
                    if (row (name) == nullptr || row (name)->getComponent() == nullptr)
                        return false;
                return panel->getLibraryTree().isShowing();
            }, 20000);
            return shown ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the folders did not show";
        }

        /** A click on the folder's title, and whether its rows show then. */
        bool clickOpens (SoundsTreeViewItem& folder)
        {
            pointer->click (titleOf (folder));
            return kvtest::pumpUntil ([&] { return showsItsRows (folder); }, 5000);
        }

        /** A row of the shown tree, at any depth. */
        SoundsTreeViewItem* row (const juce::String& name) const
        {
            auto* root = panel->getLibraryTree().getRootItem();
            for (auto* item = root != nullptr ? root->getNextItem (true) : nullptr; item != nullptr; item = item->getNextItem (true))
                if (auto* sound = dynamic_cast<SoundsTreeViewItem*> (item); sound != nullptr && sound->getName() == name)
                    return sound;
            return nullptr;
        }

        /** Where a person clicks on a row: on its title. */
        juce::Point<int> titleOf (SoundsTreeViewItem& item) const
        {
            auto* component = item.getComponent();
            EXPECT_NE (component, nullptr) << item.getName();
            return component == nullptr ? juce::Point<int>() : pointer->at (*component, { component->getTitleX() + 6, component->getHeight() / 2 });
        }

        /** A row shows its sub-rows: open, and its first sub-row has a component on screen. */
        static bool showsItsRows (SoundsTreeViewItem& folder)
        {
            auto* first = dynamic_cast<SoundsTreeViewItem*> (folder.getSubItem (0));
            return folder.isOpen() && first != nullptr && first->getComponent() != nullptr && first->getComponent()->isShowing();
        }

        KorvanthellMediaLibPanel* panel = nullptr;
        std::unique_ptr<kvtest::PeerPointer> pointer;
    };
}

TEST_F (Newcomer, LibraryFolderRowsOpenByClickDoubleClickAndTheRightArrow)
{
    ASSERT_TRUE (openLibrary());

    // A click on Drums opens it, a second click closes it again.
    auto* drums = row ("Drums");
    ASSERT_TRUE (clickOpens (*drums));
    pointer->click (titleOf (*drums));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! drums->isOpen(); }, 5000));

    // A double-click on Keys opens it (and leaves it open).
    auto* keys = row ("Keys");
    pointer->doubleClick (titleOf (*keys));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return showsItsRows (*keys); }, 5000));
    kvtest::pumpFor (300);
    EXPECT_TRUE (keys->isOpen());

    // The shared folder: chosen and closed again by two clicks, then opened with the right arrow.
    auto* shared = row ("From Mira");
    ASSERT_TRUE (clickOpens (*shared));
    pointer->click (titleOf (*shared));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! shared->isOpen(); }, 5000));
    ASSERT_TRUE (shared->isSelected());
    pointer->key (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return showsItsRows (*shared); }, 5000));

    ASSERT_TRUE (clickOpens (*drums));
    kvtest::pumpFor (600);   // the tab's fade-in
    EXPECT_TRUE (kvtest::writeScreenshot (*s.app->launchWindow, "LibraryFolderOpened").existsAsFile());
}

TEST_F (Newcomer, PlayWithoutAnAudioOutputSaysSoOnce)
{
    ASSERT_TRUE (openLibrary());
    ASSERT_TRUE (clickOpens (*row ("Drums")));

    // Play on two sounds, one after the other: one plain message, not one per press.
    for (const auto* name : { "kick.wav", "snare.wav", "kick.wav" })
    {
        auto* sound = row (name);
        ASSERT_NE (sound, nullptr) << name;
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return sound->getComponent() != nullptr && sound->getComponent()->getPlayButton().isShowing(); }, 5000)) << name;
        auto& play = sound->getComponent()->getPlayButton();
        pointer->click (pointer->at (play, play.getLocalBounds().getCentre()));
        kvtest::pumpFor (200);
    }

    EXPECT_EQ (s.alerts.shown.size(), 1) << s.alerts.shown.joinIntoString ("\n");
    EXPECT_TRUE (s.alerts.shown[0].startsWith ("No audio output|There is no audio output, so nothing can be played.")) << s.alerts.shown[0];
}

TEST_F (Newcomer, TheProjectTreeShowsTheRevisionsOnceTheFirstScanHasMarkedTheProgramsUsed)
{
    // Night Drive is an Ardour project, and this computer has an Ardour session where Ardour
    // keeps them.
    s.session.home().getChildFile ("Ardour/Night Drive/Night Drive.ardour").create();
    projects.setProjectList (R"([{"id": 9, "title": "Night Drive", "user_id": 1, "type": 2, "date_mod": 200, "branches": [
        {"id": 90, "project_id": 9, "version_name": "master", "user_id": 1, "revisions": [
            {"id": 900, "software_id": 2, "version_id": 90, "commit_date": "10", "title": "first mix"}]}]}])");

    auto access = start();
    auto* tree = access.openProjectTree();
    ASSERT_NE (tree, nullptr);

    auto branch = [tree] () -> ProjectTreeViewItem*
    {
        auto* project = kvtest::topRowNamed<ProjectTreeViewItem> (*tree, "Night Drive", [] (ProjectTreeViewItem& r) { return r.name; });
        return project != nullptr ? dynamic_cast<ProjectTreeViewItem*> (project->getSubItem (0)) : nullptr;
    };
    auto firstRowUnder = [&branch] () -> juce::String
    {
        auto* b = branch();
        auto* first = b != nullptr ? dynamic_cast<ProjectTreeViewItem*> (b->getSubItem (0)) : nullptr;
        return first != nullptr ? first->name : juce::String();
    };

    // Before any scan no music program counts as used here: nothing to show under the branch.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return branch() != nullptr; }, 20000));
    EXPECT_EQ (firstRowUnder(), "[ Add some files to this project... ]");

    // The person lets the application look for projects, on the first tab.
    access.open ("New project");
    auto& start = access.content().getNewProjectTab().getMainView().getPlaceholder().getButton();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return start.isShowing(); }, 10000));
    pointer = std::make_unique<kvtest::PeerPointer> (*s.app->launchWindow);
    pointer->click (pointer->at (start, start.getLocalBounds().getCentre()));
    ASSERT_TRUE (kvtest::pumpUntil ([] { auto* scanner = ProjectScanner::getInstanceWithoutCreating();
                                        return scanner != nullptr && scanner->getScanRequests() > 0 && ! scanner->isScanning(); }, 20000));

    // Back in the project tree, with no menu and no restart: the branch shows its revision.
    tree = access.openProjectTree();
    ASSERT_NE (tree, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return firstRowUnder() == "first mix"; }, 10000)) << firstRowUnder();

    // The person opens the project and its branch.
    auto* project = kvtest::topRowNamed<ProjectTreeViewItem> (*tree, "Night Drive", [] (ProjectTreeViewItem& r) { return r.name; });
    ASSERT_NE (project, nullptr);
    for (auto* item : { project, branch() })
    {
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return item->getItemComponent() != nullptr && item->getItemComponent()->isShowing(); }, 5000));
        auto* component = item->getItemComponent();
        pointer->click (pointer->at (*component, { component->getWidth() / 3, component->getHeight() / 2 }));
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return item->isOpen(); }, 5000)) << item->name;
    }
    kvtest::pumpFor (600);
    EXPECT_TRUE (kvtest::writeScreenshot (*s.app->launchWindow, "ProjectTreeOnFirstLogin").existsAsFile());
}

}
