// What a newcomer makes against the local service shows in the client, as ./run.sh runs them:
// a project made with the new cloud project wizard from a music program's folder appears in
// Load project; that folder, once backed up, is pushed when it changes and the new revision
// shows there; an accepted invitation's project appears there too. The service keeps its store
// on a database file, as it does for ./run.sh.

#include "LocalServiceSession.h"

#include "client/model/records/KVInvite.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/IProjectManager.h"
#include "client/ui/chat/KVInvitesTab.h"
#include "client/ui/projects/KVLoadProjectTab.h"
#include "client/ui/projects/KVNewProjectTab.h"
#include "client/ui/projects/KVProjectViewHooks.h"
#include "client/ui/projects/local/KVNewProjectMainView.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "client/ui/projects/tree/KVSentReceivedRowComponent.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "client/ui/projects/wizards/KVNewServerProjectView.h"
#include "client/ui/projects/wizards/newproject/KVNPSpecifyPathForProjectFrame.h"
#include "client/ui/projects/wizards/newproject/KVNSPSecondFrame.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KeptWorkTestFile
{

namespace
{
    struct KeptWork : public kvtest::LocalServiceSession
    {
        KeptWork() : LocalServiceSession ("KeptWork", true) {}

        ~KeptWork() override
        {
            KVProjectViewHooks::setFolderChooser ({});
            KVProjectViewHooks::setMenuRunner ({});
            FileSystemWatcher::setQuietPeriodMs (4000);
        }

        /** A click as the user makes it: posted, then delivered to the button's listeners. */
        static void click (juce::Button& button)
        {
            ASSERT_TRUE (button.isShowing()) << button.getName() << " " << button.getButtonText();
            struct Probe : juce::Button::Listener
            {
                void buttonClicked (juce::Button*) override { seen = true; }
                bool seen = false;
            } probe;
            // A row's button may go with its row once clicked.
            juce::Component::SafePointer<juce::Button> held (&button);
            button.addListener (&probe);
            button.triggerClick();
            EXPECT_TRUE (kvtest::pumpUntil ([&] { return probe.seen; }));
            if (held != nullptr)
                held->removeListener (&probe);
        }

        /** A click of the left button on a cell of the table, as the table gets it. */
        static void clickCell (KVNewProjectProjectsTableList& table, int row, int column)
        {
            const auto now = juce::Time::getCurrentTime();
            const juce::Point<float> at (20.0f, 50.0f);
            table.cellClicked (row, column, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                                              juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                                              juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                                              juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                                              juce::MouseInputSource::defaultTiltY, &table, &table, now, at, now, 1, false));
        }

        /** Every row of the Load project tree below the item, by name, at any depth. */
        static void namesBelow (juce::TreeViewItem& item, juce::StringArray& found)
        {
            for (int i = 0; i < item.getNumSubItems(); ++i)
            {
                auto* row = static_cast<ProjectTreeViewItem*> (item.getSubItem (i));
                found.add (row->name);
                namesBelow (*row, found);
            }
        }

        juce::StringArray loadProjectRows()
        {
            auto& tab = app->launchWindow->getInterface()->getLoadProjectTab();
            juce::StringArray found;
            if (auto* list = tab.getContent().getProjectList(); list != nullptr && list->getTreeView().getRootItem() != nullptr)
                namesBelow (*list->getTreeView().getRootItem(), found);
            return found;
        }

        /** Visits Load project, which asks the service for the list, until it shows the row. */
        ::testing::AssertionResult loadProjectShows (const juce::String& name)
        {
            auto& content = *app->launchWindow->getInterface();
            for (int visits = 0; visits < 10; ++visits)
            {
                visit (0, "New project", content.getNewProjectTab(), [] { return true; });
                visit (0, "Load project", content.getLoadProjectTab(), [&] { return loadProjectRows().contains (name); });
                if (loadProjectRows().contains (name))
                    return ::testing::AssertionSuccess();
            }
            return ::testing::AssertionFailure() << "Load project shows " << loadProjectRows().joinIntoString (", ");
        }

        static bool tasksEnded()
        {
            auto* tasks = TaskPanel::getInstanceWithoutCreating();
            return tasks == nullptr || tasks->getNumRows() == 0;
        }

        static void write (const juce::File& file, const juce::String& text)
        {
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text);
        }
    };
}

TEST_F (KeptWork, AWizardProjectAPushFromItsTrackedFolderAndAnAcceptedInvitationShowInLoadProject)
{
    logIn();
    auto& content = *app->launchWindow->getInterface();

    // A music program's project folder (Ardour, which the service lists).
    const auto song = home.get().getChildFile ("Documents/Kept Song");
    write (song.getChildFile ("Kept Song.ardour"), "<Session name=\"Kept Song\"/>");
    write (song.getChildFile ("interchange/Kept Song/audiofiles/take.wav"), "take one");
    KVProjectViewHooks::setFolderChooser ([song] (const juce::String&) { return song; });

    // The new cloud project wizard, from the New project tab's button.
    visit (0, "New project", content.getNewProjectTab(), [] { return true; });
    auto& main = content.getNewProjectTab().getMainView();
    auto& wizard = main.getNewProjectWizard();
    click (main.getStartButton());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return wizard.isShowing(); }));
    click (wizard.getPathFrame().getBrowseButton());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return wizard.getPath() == song.getFullPathName(); }));
    click (wizard.getNextButton());
    ASSERT_EQ (wizard.getCurrentStep(), KVNewServerProjectView::typeStep) << alerts.shown.joinIntoString (" / ");
    click (wizard.getNextButton());
    ASSERT_EQ (wizard.getCurrentStep(), KVNewServerProjectView::detailsStep) << alerts.shown.joinIntoString (" / ");
    wizard.getDetailsFrame().getTitleEditor().setText ("Kept Song");
    wizard.getDetailsFrame().getDescriptionEditor().setText ("Made in the first session");
    for (auto step : { KVNewServerProjectView::skillsStep, KVNewServerProjectView::licenceStep, KVNewServerProjectView::finishStep })
    {
        click (wizard.getNextButton());
        ASSERT_EQ (wizard.getCurrentStep(), step) << alerts.shown.joinIntoString (" / ");
    }
    screenshot ("Wizard");
    click (wizard.getFinishButton());
    ASSERT_TRUE (kvtest::pumpUntil ([] { return tasksEnded(); }, 30000)) << failedTasks.seen.joinIntoString (" / ");
    EXPECT_TRUE (loadProjectShows ("Kept Song"));
    EXPECT_TRUE (loadProjectRows().contains ("Initial commit")) << loadProjectRows().joinIntoString (", ");

    // The folder is tracked: the user lets the client find projects, backs the folder up, and
    // the music program changes it.
    FileSystemWatcher::setQuietPeriodMs (300);
    visit (0, "New project", content.getNewProjectTab(), [] { return true; });
    auto* watcher = FileSystemWatcher::getInstance();
    if (! watcher->isProjectsWatchingEnabled())   // "Turn ON projects tracking", from its keys
        EXPECT_TRUE (app->commandManager->getKeyMappings()->keyPressed (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0),
                                                                        app->launchWindow.get()));
    ASSERT_TRUE (watcher->isProjectsWatchingEnabled());
    auto& table = main.getTable();
    int row = -1;
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        for (int i = 0; i < table.getNumRows(); ++i)
            if (table.getRow (i).project.getDirectory() == song.getFullPathName() && table.getRow (i).isTracked)
                row = i;
        return row >= 0;
    }, 20000)) << "the wizard's folder is not tracked";
    KVProjectViewHooks::setMenuRunner ([] (const juce::PopupMenu&) { return 3; });   // "Backup" of the status menu
    clickCell (table, row, 3);
    screenshot ("Tracked");
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return watcher->getTrackedPaths().contains (song.getFullPathName()); }, 10000));
    write (song.getChildFile ("Kept Song.ardour"), "<Session name=\"Kept Song\" takes=\"2\"/>");
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        for (const auto& project : IProjectManager::GetManager()->accessProjectList())
            for (const auto& branch : project.getBranches())
                for (const auto& revision : branch.getRevisions())
                    if (revision.getTitle().startsWith ("Backup "))
                        return true;
        return false;
    }, 30000)) << failedTasks.seen.joinIntoString (" / ") << " pending: " << watcher->getPendingPushes().joinIntoString (", ")
               << " alerts: " << alerts.shown.joinIntoString (" / ") << " tracked: " << watcher->getTrackedPaths().joinIntoString (", ");
    ASSERT_TRUE (kvtest::pumpUntil ([] { return tasksEnded(); }, 30000));
    // Shown from the service's list, as Load project asks for it.
    IProjectManager::GetManager()->updateProjectsInfo();
    const auto backups = [&] { return loadProjectRows().joinIntoString ("\n").contains ("Backup "); };
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return loadProjectShows ("Kept Song") && backups(); }, 20000))
        << loadProjectRows().joinIntoString (", ");

    // The invitation to Mira's "Aurora Sketches", accepted in the Invites tab.
    auto& invites = content.getInvitesTab();
    visit (0, "Invites", invites, [] { return IProjectManager::GetManager()->accessInvites().size() >= 2; });
    KVSentReceivedRowComponent* received = nullptr;
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        std::function<void (juce::Component&)> look = [&] (juce::Component& c)
        {
            if (auto* r = dynamic_cast<KVSentReceivedRowComponent*> (&c); r != nullptr && r->getInvite() != nullptr
                                                                         && r->getInvite()->GetID() == 61 && r->isShowing())
                received = r;
            for (auto* child : c.getChildren())
                look (*child);
        };
        look (invites);
        return received != nullptr;
    }, 20000)) << "the received invitation shows no row";
    juce::Button* accept = nullptr;
    for (auto* b : received->getButtonsGroup().getButtons())
        if (b->getName() == "receivedAcceptImageButton")
            accept = b;
    ASSERT_NE (accept, nullptr);
    click (*accept);
    EXPECT_TRUE (loadProjectShows ("Aurora Sketches"));

    kvtest::pumpFor (500);
    EXPECT_TRUE (alerts.shown.isEmpty()) << alerts.shown.joinIntoString ("\n");
    EXPECT_TRUE (failedTasks.seen.isEmpty()) << failedTasks.seen.joinIntoString ("\n");
    app.reset();
    const auto log = local.stop();
    EXPECT_FALSE (log.contains ("no answer for")) << log;
}

} // namespace KeptWorkTestFile
