// Paths a newcomer takes in the first hour, in the running application after a login, driven by
// clicks and keys through the launch window's peer: the library's folder rows open, the project
// tree shows the revisions the first scan made relevant, and play without a sound card says so.

#include "ReachableViewsFixture.h"

#include "client/app/ApplicationCommandDispatcher.h"
#include "client/app/MainMenuModel.h"
#include "client/library/AudioPlayManager.h"
#include "client/net/ServerTask.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/projects/ProjectScanner.h"
#include "client/ui/chat/KVInvitesTab.h"
#include "client/ui/kit/KVTipPinComponent.h"
#include "client/ui/kit/containers/KVMultilinedLabel.h"
#include "client/ui/kit/KVTipsManager.h"
#include "client/ui/library/rows/SoundsTreeViewItemComponent.h"
#include "client/ui/projects/KVNewProjectTab.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/projects/local/KVNewProjectMainView.h"
#include "client/ui/projects/tree/KVSentReceivedRowComponent.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "common/preview/PrelistenManager.h"
#include "support/PeerPointer.h"
#include "support/client/StalledRequests.h"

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

        /** Night Drive, an Ardour project of the user's in the cloud, and an Ardour session on
            this computer where Ardour keeps them; then the login. */
        TestApplicationAccess startWithAnArdourProject()
        {
            s.session.home().getChildFile ("Ardour/Night Drive/Night Drive.ardour").create();
            projects.setProjectList (R"([{"id": 9, "title": "Night Drive", "user_id": 1, "type": 2, "date_mod": 200, "branches": [
                {"id": 90, "project_id": 9, "version_name": "master", "user_id": 1, "revisions": [
                    {"id": 900, "software_id": 2, "version_id": 90, "commit_date": "10", "title": "first mix"}]}]}])");
            auto access = start();
            pointer = std::make_unique<kvtest::PeerPointer> (*s.app->launchWindow);
            return access;
        }

        /** The person lets the application look for projects, on the first tab, and the scan ends. */
        ::testing::AssertionResult letTheFirstScanRun (TestApplicationAccess& access)
        {
            access.open ("New project");
            auto& button = access.content().getNewProjectTab().getMainView().getPlaceholder().getButton();
            if (! kvtest::pumpUntil ([&] { return button.isShowing(); }, 10000))
                return ::testing::AssertionFailure() << "no \"Start tracking\"";
            pointer->click (pointer->at (button, button.getLocalBounds().getCentre()));
            const bool ended = kvtest::pumpUntil ([]
            {
                auto* scanner = ProjectScanner::getInstanceWithoutCreating();
                return scanner != nullptr && scanner->getScanRequests() > 0 && ! scanner->isScanning();
            }, 20000);
            return ended ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the scan did not end";
        }

        static ProjectTreeViewItem* projectOf (juce::TreeView& tree)
        {
            return kvtest::topRowNamed<ProjectTreeViewItem> (tree, "Night Drive", [] (ProjectTreeViewItem& r) { return r.name; });
        }

        static ProjectTreeViewItem* branchOf (juce::TreeView& tree)
        {
            auto* project = projectOf (tree);
            return project != nullptr ? dynamic_cast<ProjectTreeViewItem*> (project->getSubItem (0)) : nullptr;
        }

        static juce::String firstRowUnder (juce::TreeView& tree)
        {
            auto* branch = branchOf (tree);
            auto* first = branch != nullptr ? dynamic_cast<ProjectTreeViewItem*> (branch->getSubItem (0)) : nullptr;
            return first != nullptr ? first->name : juce::String();
        }

        /** A click on a project row, and whether it is open then. */
        bool clickOpens (ProjectTreeViewItem& item)
        {
            if (! kvtest::pumpUntil ([&] { return item.getItemComponent() != nullptr && item.getItemComponent()->isShowing(); }, 5000))
                return false;
            auto* component = item.getItemComponent();
            pointer->click (pointer->at (*component, { component->getWidth() / 3, component->getHeight() / 2 }));
            return kvtest::pumpUntil ([&] { return item.isOpen(); }, 5000);
        }

        /** The area the current tip's anchor covers, in the launch window content's coordinates. */
        static juce::Rectangle<int> currentAnchorArea (juce::Component& content)
        {
            auto* anchor = KVTipsManager::getInstance()->getCurrentAnchor();
            if (anchor == nullptr)
                return {};
            if (! anchor->isComponentAnchor())
                return anchor->area;
            auto* c = anchor->component.getComponent();
            return c != nullptr ? content.getLocalArea (c, anchor->partInComponent()) : juce::Rectangle<int>();
        }

        /** The pin shows, at rest on the current tip's anchor. */
        static bool pinRestsOnItsAnchor (juce::Component& content)
        {
            auto& tips = *KVTipsManager::getInstance();
            auto* pin = tips.getPin();
            const auto area = currentAnchorArea (content);
            return pin != nullptr && pin->isVisible() && ! tips.getAnimator().isAnimating() && ! area.isEmpty()
                && area.contains (content.getLocalArea (pin->getParentComponent(), pin->getBounds()).getCentre());
        }

        /** A shown button of the given name inside the component, or null. */
        static juce::Button* shownButton (juce::Component& root, const juce::String& name)
        {
            if (auto* button = dynamic_cast<juce::Button*> (&root); button != nullptr && root.getName() == name && root.isShowing())
                return button;
            for (auto* child : root.getChildren())
                if (auto* found = shownButton (*child, name))
                    return found;
            return nullptr;
        }

        /** The person clicks the pin, then the tip's button of that name ("nextTextButton",
            "doneTextButton"), after a look at the open tip; false when the tip or the button
            did not show. */
        bool openTheTipAndPress (juce::Component& content, const juce::String& buttonName,
                                 const std::function<void()>& whileOpen = {})
        {
            if (! kvtest::pumpUntil ([&] { return pinRestsOnItsAnchor (content); }, 10000))
                return false;
            auto* pin = KVTipsManager::getInstance()->getPin();
            pointer->click (pointer->at (*pin, pin->getLocalBounds().getCentre()));
            juce::Button* button = nullptr;
            if (! kvtest::pumpUntil ([&] { button = shownButton (content, buttonName); return button != nullptr; }, 5000))
                return false;
            kvtest::pumpFor (300);   // the call-out's fade-in
            EXPECT_TRUE (tipTextIsWhole (content)) << KVTipsManager::getInstance()->getCurrentTip()->getStrId();
            if (whileOpen)
                whileOpen();
            pointer->click (pointer->at (*button, button->getLocalBounds().getCentre()));
            return true;
        }

        /** The open tip's text shows all of its lines: its label is as high as the lines it
            draws, and the view around it as high as the label. */
        static bool tipTextIsWhole (juce::Component& root)
        {
            std::function<juce::Component* (juce::Component&, const juce::String&)> named = [&named] (juce::Component& c, const juce::String& name) -> juce::Component*
            {
                if (c.getName() == name && c.isShowing())
                    return &c;
                for (auto* child : c.getChildren())
                    if (auto* found = named (*child, name))
                        return found;
                return nullptr;
            };
            auto* text = dynamic_cast<KVMultilinedLabel*> (named (root, "tipTextMultilinedLabel"));
            auto* view = named (root, "tipTextViewport");
            return text != nullptr && view != nullptr && text->getHeight() >= (int) text->calculateHeight()
                && view->getHeight() >= text->getHeight();
        }

        /** The pin comes to rest on the current tip's anchor; its text id, or an empty text. */
        juce::String tipWhenThePinRests (juce::Component& content)
        {
            auto& tips = *KVTipsManager::getInstance();
            const bool rests = kvtest::pumpUntil ([&] { return tips.getCurrentTip() != nullptr && pinRestsOnItsAnchor (content); }, 10000);
            return rests ? tips.getCurrentTip()->getStrId() : juce::String();
        }

        /** The person chooses the item of the command in the launch window's menu bar. */
        void chooseFromTheMenu (juce::CommandID id)
        {
            auto* model = s.app->launchWindow->getMenuModel();
            ASSERT_NE (model, nullptr);
            const auto names = model->getMenuBarNames();
            for (int index = 0; index < names.size(); ++index)
            {
                const auto menu = model->getMenuForIndex (index, names[index]);
                for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
                    if (auto& item = items.getItem(); item.commandManager != nullptr && item.itemID == id)
                    {
                        EXPECT_TRUE (item.commandManager->invoke (juce::ApplicationCommandTarget::InvocationInfo (id), false));
                        return;
                    }
            }
            ADD_FAILURE() << "no menu item for command " << id;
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
    auto access = startWithAnArdourProject();
    auto* tree = access.openProjectTree();
    ASSERT_NE (tree, nullptr);

    // Before any scan no music program counts as used here; the branch shows its revision all the same.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return branchOf (*tree) != nullptr; }, 20000));
    EXPECT_EQ (firstRowUnder (*tree), "first mix");

    ASSERT_TRUE (letTheFirstScanRun (access));

    // Back in the project tree, with no menu and no restart: the branch shows its revision.
    tree = access.openProjectTree();
    ASSERT_NE (tree, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return firstRowUnder (*tree) == "first mix"; }, 10000)) << firstRowUnder (*tree);

    // The person opens the project and its branch.
    ASSERT_TRUE (clickOpens (*projectOf (*tree)));
    ASSERT_TRUE (clickOpens (*branchOf (*tree)));
    kvtest::pumpFor (600);
    EXPECT_TRUE (kvtest::writeScreenshot (*s.app->launchWindow, "ProjectTreeOnFirstLogin").existsAsFile());
}

TEST_F (Newcomer, APullIntoAFolderThatCannotBeWrittenFailsAtOnceNamingTheFolder)
{
    auto access = startWithAnArdourProject();
    ASSERT_TRUE (letTheFirstScanRun (access));
    auto* tree = access.openProjectTree();
    ASSERT_NE (tree, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return firstRowUnder (*tree) == "first mix"; }, 10000));
    ASSERT_TRUE (clickOpens (*projectOf (*tree)));
    ASSERT_TRUE (clickOpens (*branchOf (*tree)));

    // The user's pull folder is a place nobody may write into (a link into /proc/sys); the
    // person presses the revision's "Pull".
    const auto pullRoot = ProjectManager::getInstance()->getDefaultPullDirectory();
    ASSERT_TRUE (pullRoot.isAChildOf (s.session.home()));
    pullRoot.deleteRecursively();
    ASSERT_TRUE (pullRoot.getParentDirectory().createDirectory());
    ASSERT_TRUE (juce::File ("/proc/sys").createSymbolicLink (pullRoot, true));
    const auto unwritable = pullRoot.getChildFile ("Night Drive/master/Ardour");

    auto* revision = dynamic_cast<ProjectTreeViewItem*> (branchOf (*tree)->getSubItem (0));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return revision->getItemComponent() != nullptr && revision->getItemComponent()->isShowing(); }, 5000));
    juce::TextButton* pull = nullptr;
    std::function<void (juce::Component&)> findPull = [&] (juce::Component& c)
    {
        if (auto* b = dynamic_cast<juce::TextButton*> (&c); b != nullptr && b->getButtonText() == "Pull")
            pull = b;
        for (auto* child : c.getChildren())
            findPull (*child);
    };
    findPull (*revision->getItemComponent());
    ASSERT_NE (pull, nullptr);
    pointer->click (pointer->at (*pull, pull->getLocalBounds().getCentre()));

    // The task ends as failed at once, and the message names the folder.
    const auto failure = "Failed: cannot write into " + unwritable.getFullPathName();
    auto failedRow = [&]
    {
        auto* panel = TaskPanel::getInstanceWithoutCreating();
        for (int i = 0; panel != nullptr && i < panel->getNumRows(); ++i)
            if (auto* row = panel->getRow (i); row != nullptr && row->getTask() != nullptr && row->getTask()->getStatusText() == failure)
                return true;
        return false;
    };
    ASSERT_TRUE (kvtest::pumpUntil (failedRow, 5000));
    const auto message = "Pull failed|The revision cannot be pulled: the folder " + unwritable.getFullPathName() + " cannot be written.";
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return s.alerts.shown.contains (message); }, 2000)) << s.alerts.shown.joinIntoString ("\n");
    EXPECT_FALSE (unwritable.exists());
    pullRoot.deleteFile();
}

TEST_F (Newcomer, AnInvitationRowPutsTheTitleBesideThePictureAlsoOnceThePictureArrives)
{
    // Ola invites the user to her project; its picture comes late. (Invitations are fetched
    // while the user has projects of his own.)
    projects.setProjectList (R"([{"id": 9, "title": "Night Drive", "user_id": 1, "type": 2, "date_mod": 200, "branches": []}])");
    auto& service = s.session.service;
    service.on ("GET", "/pictures/harbour.png", FakeReply::text (kvtest::pngOf (juce::Colour (30, 170, 60)), 200, "image/png"));
    service.on ("GET", "/api/invitations", FakeReply::json (
        R"([{"id": "41", "job_id": 9, "from_user": 7, "to_user": 1, "status": 0, "message": "join us", "name": "Harbour Lights",
            "thumbnail": ")" + service.site() + R"(/pictures/harbour.png"}])"));
    kvtest::StalledRequests late (service, { { "GET", "/pictures/harbour\\.png" } });

    auto access = start();
    access.open ("Invites");
    KVSentReceivedRowComponent* row = nullptr;
    auto findRow = [&]
    {
        row = nullptr;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            if (auto* r = dynamic_cast<KVSentReceivedRowComponent*> (&c); r != nullptr && r->getTitleText().startsWith ("Harbour Lights"))
                row = r;
            for (auto* child : c.getChildren())
                walk (*child);
        };
        walk (access.content().getInvitesTab());
        return row != nullptr && row->isShowing() && row->getWidth() > 0;
    };

    // Laid out before the picture: the texts start at the left.
    ASSERT_TRUE (kvtest::pumpUntil (findRow, 20000));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return late.haveArrived(); }, 20000));
    EXPECT_EQ (row->getTitleLabel().getX(), 20);

    // The picture arrives: drawn at the left, the title beside it, not under it.
    late.release();
    // The first picture of the row that shows it has the title beside it already.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { findRow(); return row != nullptr && kvtest::near (kvtest::pixelOf (*row, { 32, 32 }), juce::Colour (30, 170, 60)); }, 20000));
    EXPECT_EQ (row->getTitleLabel().getX(), 64);
    EXPECT_GE (row->getDateLabel().getX(), 52);
    kvtest::pumpFor (600);
    EXPECT_TRUE (kvtest::writeScreenshot (*s.app->launchWindow, "InvitationRowWithPicture").existsAsFile());
}

TEST_F (Newcomer, AFreshUserWalksThroughEveryTipWithNextToTheLast)
{
    auto access = startWithAnArdourProject();
    ASSERT_TRUE (letTheFirstScanRun (access));
    auto& content = access.content();
    auto& tips = *KVTipsManager::getInstance();

    // Every tip of the first tab in turn, each pin on its anchor, "Next" until the last tip,
    // which has "Done" only.
    juce::StringArray walked;
    for (int step = 0; step < 6; ++step)
    {
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return tips.getCurrentTip() != nullptr && pinRestsOnItsAnchor (content); }, 10000))
            << (tips.getCurrentTip() != nullptr ? tips.getCurrentTip()->getStrId() : juce::String ("no tip")) << " after " << walked.joinIntoString (", ");
        walked.add (tips.getCurrentTip()->getStrId());
        if (step == 5)
            kvtest::writeScreenshot (*s.app->launchWindow, "LastTipOnTheFilesTable");
        ASSERT_TRUE (openTheTipAndPress (content, step < 5 ? "nextTextButton" : "doneTextButton")) << walked.joinIntoString (", ");
    }

    EXPECT_EQ (walked, juce::StringArray ({ "Start new project button", "Register project manually button", "Files table: name",
                                            "Files table: location", "Files table: status", "Files table: project" }));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! tips.isShowing(); }, 5000));
}

TEST_F (Newcomer, AFreshUserWithNoProjectFilesWalksToTheLastTipThereIsToSee)
{
    auto access = start();
    pointer = std::make_unique<kvtest::PeerPointer> (*s.app->launchWindow);
    access.open ("New project");
    auto& content = access.content();
    auto& tips = *KVTipsManager::getInstance();
    auto& placeholder = content.getNewProjectTab().getMainView().getPlaceholder();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return placeholder.isShowing(); }, 10000));

    // No files yet: the empty screen stands where the files table will be, so the walk goes
    // over the two buttons' tips, and the second is the last: "Done", no "Next".
    EXPECT_EQ (tipWhenThePinRests (content), "Start new project button");
    ASSERT_TRUE (openTheTipAndPress (content, "nextTextButton"));
    EXPECT_EQ (tipWhenThePinRests (content), "Register project manually button");
    bool offersNext = true;
    ASSERT_TRUE (openTheTipAndPress (content, "doneTextButton", [&]
    {
        offersNext = shownButton (content, "nextTextButton") != nullptr;
        kvtest::writeScreenshot (*s.app->launchWindow, "LastTipForAFreshUser");
    }));
    EXPECT_FALSE (offersNext);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! tips.isShowing(); }, 5000));
    EXPECT_TRUE (placeholder.isShowing());

    // A scan finds an Ardour session and the table takes the empty screen's place: the tips,
    // shown again from the menu, go on from the last one to the table's columns.
    s.session.home().getChildFile ("Ardour/Night Drive/Night Drive.ardour").create();
    ASSERT_TRUE (letTheFirstScanRun (access));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! placeholder.isVisible(); }, 10000));
    chooseFromTheMenu (ApplicationCommandDispatcher::showHideTips);
    EXPECT_EQ (tipWhenThePinRests (content), "Register project manually button");
    ASSERT_TRUE (openTheTipAndPress (content, "nextTextButton"));
    EXPECT_EQ (tipWhenThePinRests (content), "Files table: name");
}

TEST_F (Newcomer, ATableTipsPinFollowsItsColumnAndHidesWhileTheWizardCoversTheTable)
{
    auto access = startWithAnArdourProject();
    ASSERT_TRUE (letTheFirstScanRun (access));
    auto& content = access.content();
    auto& tips = *KVTipsManager::getInstance();
    ASSERT_TRUE (openTheTipAndPress (content, "nextTextButton"));
    ASSERT_TRUE (openTheTipAndPress (content, "nextTextButton"));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return tips.getCurrentTip() != nullptr && tips.getCurrentTip()->getStrId() == "Files table: name"
                                                  && pinRestsOnItsAnchor (content); }, 10000));

    // The person makes the window wider: the column grows, the pin stays on its middle.
    auto& window = *s.app->launchWindow;
    const auto before = currentAnchorArea (content);
    window.setSize (window.getWidth() + 240, window.getHeight());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return currentAnchorArea (content) != before && pinRestsOnItsAnchor (content); }, 5000))
        << currentAnchorArea (content).toString();

    // The new-project wizard comes in front of the table: no pin over the wizard's page.
    auto& start = access.content().getNewProjectTab().getMainView().getStartButton();
    pointer->click (pointer->at (start, start.getLocalBounds().getCentre()));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return access.content().getNewProjectTab().getMainView().getNewProjectWizard().isShowing(); }, 5000));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return tips.getPin() != nullptr && ! tips.getPin()->isVisible(); }, 5000));
    kvtest::pumpFor (600);
    EXPECT_FALSE (tips.getPin()->isVisible());
    kvtest::writeScreenshot (window, "WizardWithoutTheTablesPin");
}

}
