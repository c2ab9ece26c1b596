#include "ProjectViewsFixture.h"

#include "client/model/UtilsManager.h"
#include "client/net/ServerTask.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/ui/kit/buttons/KVIconedTextButton.h"
#include "client/ui/projects/KVLoadProjectTab.h"
#include "client/ui/projects/tree/KVLoadProjectHeaderBar.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "support/client/StalledRequests.h"

#include <atomic>
#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace LoadProjectTabTestFile
{

namespace
{
    struct LoadProjectTab : public kvtest::ProjectViews
    {
        LoadProjectTab()
        {
            s.projects.setProjectList (kvtest::projectListJson());
        }

        ~LoadProjectTab() override
        {
            tab.reset();
        }

        void open()
        {
            tab = std::make_unique<KVLoadProjectTab>();
            tab->setSize (800, 500);
            tab->addToDesktop (0);
            tab->setVisible (true);
            ASSERT_TRUE (kvtest::pumpUntil ([this] { return list().getTreeView().isVisible(); }, 10000));
        }

        KVProjectList& list()          { return *tab->getContent().getProjectList(); }
        juce::TreeViewItem& root()     { return *list().getTreeView().getRootItem(); }
        KVLoadProjectHeaderBar& header() { return *tab->getContent().getHeaderBar(); }

        ::testing::AssertionResult shows (const juce::StringArray& expected)
        {
            if (kvtest::pumpUntil ([this, expected] { return names (root()) == expected; }))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "shown: " << names (root()).joinIntoString (", ");
        }

        void tick (int index)
        {
            auto& box = header().getListComboBox();
            box.selectIfEnabled (index);
            tab->getContent().comboBoxChanged (&box);
        }

        std::unique_ptr<KVLoadProjectTab> tab;
    };

    /** A row in the task panel, with no work behind it, for as long as it lives. */
    struct HeldTask : public ServerTask
    {
        HeldTask() : ServerTask ("held", uploadProgress, nullptr, {}, -1)
        {
            row = new TaskComponent (this);
            TaskPanel::getInstance()->addTask (row);
        }
        void abort() override {}
    };

    /** The service's list once the push has made its project. */
    const char* listWithTheNewProject = R"([{"id": 12, "title": "Fresh", "user_id": 1, "type": 2, "date_mod": 100, "branches": [
        {"id": 120, "project_id": 12, "version_name": "master", "user_id": 1, "revisions": [
          {"id": 1201, "software_id": 2, "version_id": 120, "commit_date": "1000", "title": "Initial commit"}]}]}])";
}

TEST_F (LoadProjectTab, TheServiceListFillsProjectBranchAndRevisionRows)
{
    const auto trackedFolder = s.folder ("Tracked");
    trackedFolder.createDirectory();
    exec ("INSERT INTO TRACKEDBRANCHES VALUES (70, 2, '" + trackedFolder.getFullPathName().toStdString() + "', 'h', 702, '', 0);");
    ASSERT_NO_FATAL_FAILURE (open());

    EXPECT_FALSE (tab->getEmptyScreen().isVisible());
    EXPECT_FALSE (list().getProgressLabel().isVisible());
    EXPECT_EQ (s.client.service.requestsTo ("GET", "/api/projects/").size(), 1u);
    EXPECT_EQ (s.client.service.requestsTo ("GET", "/api/projects/").front().queryValue ("full_info"), "1");

    // "Last updated" is ticked at first: newest first; a project without branches is left out.
    EXPECT_EQ (names (root()), (juce::StringArray { "Remix Final", "M-ix", "Night Drive", "Bad/Name" }));

    auto* night = child (root(), "Night Drive");
    ASSERT_NE (night, nullptr);
    EXPECT_EQ (names (*night), (juce::StringArray { "master", "empty" }));

    // Per used program: the last revision without a local copy and the last with one, newest
    // first; the program nobody uses (9) shows nothing.
    auto* master = child (*night, "master");
    EXPECT_EQ (names (*master), (juce::StringArray { "r703", "r702", "r704" }));
    auto* empty = child (*night, "empty");
    EXPECT_EQ (names (*empty), (juce::StringArray { "[ Add some files to this project... ]" }));
    EXPECT_TRUE (child (*empty, "[ Add some files to this project... ]")->isPlaceholder);

    night->setOpen (true);
    master->setOpen (true);
    empty->setOpen (true);
    auto* tracked = child (*master, "r702");
    auto* remote = child (*master, "r703");
    auto* placeholder = child (*empty, "[ Add some files to this project... ]");
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return tracked->getItemComponent() != nullptr && remote->getItemComponent() != nullptr
                                                  && placeholder->getItemComponent() != nullptr; }));

    // The tracked revision is pushed, the other pulled; the tracked folder comes from the row.
    EXPECT_EQ (tracked->getItemComponent()->getActionCaption(), "Push");
    EXPECT_EQ (tracked->revision.getDirectory(), trackedFolder.getFullPathName());
    EXPECT_EQ (tracked->getItemComponent()->titleColour(), juce::Colour (56, 170, 171));
    EXPECT_EQ (remote->getItemComponent()->getActionCaption(), "Pull");
    EXPECT_EQ (placeholder->getItemComponent()->getActionCaption(), "Add files");

    // Geometry: rows 32 high, the action button right of the middle.
    auto* component = remote->getItemComponent();
    EXPECT_EQ (component->getHeight(), 32);
    EXPECT_EQ (component->getActionButton()->getBounds(),
               juce::Rectangle<int> (component->getWidth() - 74, 32 / 2 - 9, 62, 18));
    EXPECT_EQ (component->getPlusButton()->getBounds(), juce::Rectangle<int> (component->getWidth() - 94, 7, 10, 18));
    EXPECT_EQ (night->getItemComponent()->getActionButton(), nullptr);
    EXPECT_NE (night->getItemComponent()->getWorkspaceButton(), nullptr);
    EXPECT_EQ (remote->getItemComponent()->getWorkspaceButton(), nullptr);

    // A forgotten tracking row gives "Pull" again at the next layout.
    exec ("DELETE FROM TRACKEDBRANCHES;");
    tracked->getItemComponent()->resized();
    EXPECT_EQ (tracked->getItemComponent()->getActionCaption(), "Pull");
    EXPECT_EQ (tracked->getItemComponent()->titleColour(), juce::Colour (142, 142, 142));

    EXPECT_TRUE (kvtest::writeScreenshot (*tab, "LoadProjectTab").existsAsFile());
}

TEST_F (LoadProjectTab, SearchAndListByFilterAsOneTable)
{
    ASSERT_NO_FATAL_FAILURE (open());

    header().getSearchEditor().setText ("mix");
    EXPECT_TRUE (shows ({ "Remix Final" }));     // "M-ix" has something between the letters

    header().getSearchEditor().setText ("");
    EXPECT_TRUE (shows ({ "Remix Final", "M-ix", "Night Drive", "Bad/Name" }));

    // Nothing ticked: every project in the service's order.
    tick (0);
    EXPECT_EQ (header().getSelectedListItem(), 0);
    EXPECT_EQ (names (root()), (juce::StringArray { "Night Drive", "Remix Final", "M-ix", "Bad/Name" }));

    tick (1);   // My projects (2)
    EXPECT_EQ (names (root()), (juce::StringArray { "Night Drive", "Bad/Name" }));
    tick (3);   // and Open Source (16)
    EXPECT_EQ (header().getSelectedListItem(), 2 | 16);
    EXPECT_EQ (names (root()), (juce::StringArray { "Night Drive", "Remix Final", "Bad/Name" }));
    tick (2);   // and Collabs (8)
    EXPECT_EQ (names (root()), (juce::StringArray { "Night Drive", "Remix Final", "M-ix", "Bad/Name" }));

    header().getSearchEditor().setText ("NIGHT");
    EXPECT_TRUE (shows ({ "Night Drive" }));
    tick (1);
    tick (2);   // Open Source alone, and the search
    EXPECT_EQ (names (root()).size(), 0);
}

TEST_F (LoadProjectTab, OpenRowsStayOpenAcrossAReload)
{
    ASSERT_NO_FATAL_FAILURE (open());
    auto* night = child (root(), "Night Drive");
    night->setOpen (true);
    child (*night, "master")->setOpen (true);

    auto* before = &root();
    ASSERT_NO_FATAL_FAILURE (loadProjects());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return &root() != before; }));

    auto* again = child (root(), "Night Drive");
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (again->isOpen());
    EXPECT_TRUE (child (*again, "master")->isOpen());
    EXPECT_FALSE (child (*again, "empty")->isOpen());
    EXPECT_FALSE (child (root(), "Remix Final")->isOpen());

    // Linking opens and selects that project alone.
    EXPECT_TRUE (tab->linkProject (8));
    EXPECT_TRUE (child (root(), "Remix Final")->isOpen());
    EXPECT_TRUE (child (root(), "Remix Final")->isSelected());
    EXPECT_FALSE (child (root(), "Night Drive")->isOpen());
    EXPECT_FALSE (tab->linkProject (4242));
    EXPECT_EQ (tab->getLastLinkedProject(), 4242u);
}

TEST_F (LoadProjectTab, ABranchWithRevisionsOfNoProgramUsedHereShowsThemInsteadOfThePlaceholder)
{
    // Programs 9 and 12 are used nowhere on this computer (no project of theirs was found).
    s.projects.setProjectList (R"([{"id": 12, "title": "Elsewhere", "user_id": 1, "type": 2, "date_mod": 100, "branches": [
        {"id": 120, "project_id": 12, "version_name": "one", "user_id": 1, "revisions": [
          {"id": 1201, "software_id": 9, "version_id": 120, "commit_date": "1000", "title": "r1201"},
          {"id": 1202, "software_id": 9, "version_id": 120, "commit_date": "2000", "title": "r1202"}]},
        {"id": 121, "project_id": 12, "version_name": "two", "user_id": 1, "revisions": [
          {"id": 1211, "software_id": 12, "version_id": 121, "commit_date": "1000", "title": "r1211"},
          {"id": 1212, "software_id": 9, "version_id": 121, "commit_date": "2000", "title": "r1212"}]},
        {"id": 122, "project_id": 12, "version_name": "none", "user_id": 1, "revisions": [
          {"id": 1221, "software_id": 0, "version_id": 122, "commit_date": "1000", "title": "r1221"}]},
        {"id": 123, "project_id": 12, "version_name": "pulled", "user_id": 1, "revisions": [
          {"id": 1231, "software_id": 2, "version_id": 123, "commit_date": "1000", "title": "r1231"},
          {"id": 1232, "software_id": 9, "version_id": 123, "commit_date": "2000", "title": "r1232"},
          {"id": 1233, "software_id": 12, "version_id": 123, "commit_date": "3000", "title": "r1233"}]}]}])");
    // The branch "pulled" has a local copy of its program-9 revision here.
    const auto pulled = s.folder ("Pulled");
    pulled.createDirectory();
    exec ("INSERT INTO TRACKEDBRANCHES VALUES (123, 9, '" + pulled.getFullPathName().toStdString() + "', 'h', 1232, '', 0);");
    ASSERT_NO_FATAL_FAILURE (open());
    auto* project = child (root(), "Elsewhere");
    ASSERT_NE (project, nullptr);

    // The recent revisions of each of the branch's own programs; only a branch with no revision
    // of any program reads as empty. A program the branch has a local copy of counts as used
    // for that branch.
    struct Case { const char* branch; juce::StringArray shown; };
    for (const auto& c : { Case { "one", { "r1202" } }, Case { "two", { "r1212", "r1211" } },
                           Case { "none", { "[ Add some files to this project... ]" } }, Case { "pulled", { "r1231", "r1232" } } })
    {
        SCOPED_TRACE (c.branch);
        auto* branch = child (*project, c.branch);
        ASSERT_NE (branch, nullptr);
        EXPECT_EQ (names (*branch).joinIntoString (", "), c.shown.joinIntoString (", "));
    }
}

TEST_F (LoadProjectTab, RevisionHistoryShowsAndHidesTheProgramsOfTheFirstView)
{
    // One branch with five revisions of programs 2 and 9, listed oldest first, and a branch
    // without revisions.
    s.projects.setProjectList (R"([{"id": 20, "title": "Fresh", "user_id": 1, "type": 2, "date_mod": 100, "branches": [
        {"id": 200, "project_id": 20, "version_name": "master", "user_id": 1, "revisions": [
          {"id": 2001, "software_id": 2, "version_id": 200, "commit_date": "1000", "title": "r2001"},
          {"id": 2002, "software_id": 9, "version_id": 200, "commit_date": "1500", "title": "r2002"},
          {"id": 2003, "software_id": 2, "version_id": 200, "commit_date": "2000", "title": "r2003"},
          {"id": 2004, "software_id": 9, "version_id": 200, "commit_date": "2500", "title": "r2004"},
          {"id": 2005, "software_id": 2, "version_id": 200, "commit_date": "3000", "title": "r2005"}]},
        {"id": 201, "project_id": 20, "version_name": "empty", "user_id": 1, "revisions": []}]}])");
    const auto pulled = s.folder ("Pulled");
    pulled.createDirectory();
    const juce::String placeholder ("[ Add some files to this project... ]");
    const juce::StringArray everyRevision { "r2005", "r2004", "r2003", "r2002", "r2001" };

    struct Case
    {
        const char* name;
        std::vector<int> chosen;        // the programs in use (SOFTWARES)
        bool pulledCopyOf9;             // a local copy of r2002 here
        const char* branch;
        juce::StringArray firstView, history;
    };
    const Case cases[] {
        { "no program chosen (a fresh account)", {}, false, "master", { "r2005", "r2004" }, everyRevision },
        { "one of the branch's programs chosen", { 2 }, false, "master", { "r2005" }, { "r2005", "r2003", "r2001" } },
        { "only a program the branch lacks chosen", { 3 }, false, "master", { "r2005", "r2004" }, everyRevision },
        { "one chosen and a pulled copy of another", { 2 }, true, "master", { "r2005", "r2004", "r2002" }, everyRevision },
        { "a branch without revisions", {}, false, "empty", { placeholder }, { placeholder } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tab.reset();
        exec ("DELETE FROM SOFTWARES;");
        exec ("DELETE FROM TRACKEDBRANCHES;");
        for (const int program : c.chosen)
            exec ("INSERT INTO SOFTWARES VALUES (" + std::to_string (program) + ", 1, 0);");
        if (c.pulledCopyOf9)
            exec ("INSERT INTO TRACKEDBRANCHES VALUES (200, 9, '" + pulled.getFullPathName().toStdString() + "', 'h', 2002, '', 0);");

        ASSERT_NO_FATAL_FAILURE (open());
        ASSERT_TRUE (shows ({ "Fresh" }));
        auto* project = child (root(), "Fresh");
        auto* branch = child (*project, c.branch);
        ASSERT_NE (branch, nullptr);
        project->setOpen (true);
        ASSERT_TRUE (kvtest::pumpUntil ([branch] { return branch->getItemComponent() != nullptr; }, newsWaitMs));
        EXPECT_EQ (names (*branch).joinIntoString (", "), c.firstView.joinIntoString (", "));

        // The branch row's context menu, as a right click opens it, twice.
        menuAnswer = 1;
        auto rightClick = [&]
        {
            auto& component = *branch->getItemComponent();
            branch->itemClicked (mouseEvent (component, { 20, 10 }, 1, false, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
        };

        rightClick();
        ASSERT_FALSE (menus.empty());
        EXPECT_EQ (menus.back().front(), "1:Show revision history");
        EXPECT_EQ (names (*branch).joinIntoString (", "), c.history.joinIntoString (", "));

        rightClick();
        EXPECT_EQ (menus.back().front(), "1:Hide revision history");
        EXPECT_EQ (names (*branch).joinIntoString (", "), c.firstView.joinIntoString (", "));
        if (auto* row = child (*branch, placeholder))
            EXPECT_TRUE (row->isPlaceholder);
    }
}

TEST_F (LoadProjectTab, AFinishedPushFetchesTheListOnceNoTaskRowIsLeft)
{
    s.projects.setProjectList ("[]");
    ASSERT_NO_FATAL_FAILURE (open());
    const auto fetches = [this] { return s.client.service.requestsTo ("GET", "/api/projects/").size(); };
    ASSERT_EQ (fetches(), 1u);
    s.projects.setProjectList (listWithTheNewProject);

    {
        HeldTask other;
        {
            // The push's end is told while its own row is still in the panel, as it is when
            // the task waits for its threads to leave.
            HeldTask push;
            kvtest::ProjectSession::service()->sendActionMessage ("Uploaded and registered " + juce::String (push.getTaskNumber()));
            kvtest::pumpFor (100);
        }
        kvtest::pumpFor (200);
        EXPECT_EQ (fetches(), 1u) << "no fetch while another task's row is left";
    }

    EXPECT_TRUE (shows ({ "Fresh" }));
    EXPECT_EQ (fetches(), 2u);
}

TEST_F (LoadProjectTab, AFetchAskedForWhileOneRunsFollowsIt)
{
    // The list's first request is held; the server's list changes behind it.
    kvtest::StalledRequests held (s.client.service, "GET", "/api/projects/");
    tab = std::make_unique<KVLoadProjectTab>();
    tab->setSize (800, 500);
    tab->addToDesktop (0);
    tab->setVisible (true);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return held.haveArrived(); }, 10000));
    s.client.service.on ("GET", "/api/projects/", FakeReply::json (listWithTheNewProject));

    kvtest::ProjectSession::service()->sendActionMessage ("Uploaded and registered 4242");
    kvtest::pumpFor (100);
    held.release();

    EXPECT_TRUE (shows ({ "Fresh" }));
    EXPECT_EQ (s.client.service.requestsTo ("GET", "/api/projects/").size(), 2u);
}

TEST_F (LoadProjectTab, TheFirstFetchIsHeardHoweverSlowlyTheTabIsBuilt)
{
    // Another thread holds the notification lock while the tab is built (the poller takes it as
    // it files what the server sent), so building the tab takes longer than the first fetch
    // does. The tab and its list must still hear that fetch end.
    auto& notificationLock = UtilsManager::getInstance()->getNotificationsLock();
    std::atomic<bool> held { false };
    std::thread holder ([&]
    {
        const juce::ScopedLock guard (notificationLock);
        held = true;
        const auto until = juce::Time::getMillisecondCounter() + 2000;
        while (s.client.service.requestsTo ("GET", "/api/projects/").empty() && juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (5);
        juce::Thread::sleep (300);
    });
    while (! held)
        std::this_thread::yield();

    tab = std::make_unique<KVLoadProjectTab>();
    holder.join();
    tab->setSize (800, 500);
    tab->addToDesktop (0);
    tab->setVisible (true);

    ASSERT_TRUE (kvtest::pumpUntil ([this] { return list().getTreeView().isVisible(); }, 10000))
        << "the list never heard its first fetch end";
    EXPECT_TRUE (shows ({ "Remix Final", "M-ix", "Night Drive", "Bad/Name" }));
    EXPECT_FALSE (tab->getEmptyScreen().isVisible());
    EXPECT_EQ (s.client.service.requestsTo ("GET", "/api/projects/").size(), 1u);
}

TEST_F (LoadProjectTab, EmptyScreenWhileTheServiceHasNoProject)
{
    s.projects.setProjectList ("[]");
    ASSERT_NO_FATAL_FAILURE (open());
    EXPECT_TRUE (tab->getEmptyScreen().isVisible());
    EXPECT_EQ (tab->getEmptyScreen().getText(), "You don't have any cloud project yet, start \n tracking some files");
    EXPECT_EQ (tab->getEmptyScreen().getButton().getButtonText(), "Start tracking");
    EXPECT_EQ (tab->getProgressBarY(), 45);
    EXPECT_EQ (tab->GetWorkspaceRoomId(), 0);

    ASSERT_NO_FATAL_FAILURE (loadProjects());
    EXPECT_TRUE (kvtest::pumpUntil ([this] { return ! tab->getEmptyScreen().isVisible(); }));
}

} // namespace LoadProjectTabTestFile
