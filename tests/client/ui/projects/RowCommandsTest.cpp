/*
 * Checks what the rows of the project tree do: their menus, pulls, pushes, deletions, rights and
 * drags, then the sorting, tree and file helpers on their own. A row test loads the project list,
 * records a tracked folder if it needs one, opens the list and waits for its rows. It then calls a
 * row's command and reads what the fixture's hooks, alerts and fake service recorded, so no real
 * menu, transfer or drag starts. The later tests build their own rows or temporary folders and
 * need no session.
 */
#include "ProjectViewsFixture.h"

#include "client/model/records/KVUser.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "client/ui/projects/wizards/KVNSPAddRecipientsDialog.h"

#include <sys/stat.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RowCommandsTestFile
{

namespace
{
    using Items = std::vector<std::string>;

    // Adds an open project list to the session, with helpers that find rows by name. Tests that
    // track a folder from the start do so before open(), so that the rows are built with that
    // knowledge.
    struct RowCommands : public kvtest::ProjectViews
    {
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE (loadProjects());
        }

        ~RowCommands() override
        {
            // The picker is held by the dialog class and its function refers to locals of a test
            // body that has already ended, so it is cleared first. The list then goes before the
            // base destructor pumps messages and resets the hooks.
            KVNSPAddRecipientsDialog::setPicker (nullptr);
            list.reset();
            closePopups();
        }

        void open (int projectId)
        {
            // A project id limits the tree to that project, while 0 lists the projects together.
            // The list is put on the desktop and made visible because a tree creates components
            // for its rows only when they can be shown.
            list = std::make_unique<KVProjectList> (projectId);
            list->setSize (700, 600);
            list->addToDesktop (0);
            list->setVisible (true);
            list->ReloadProjects();
            // Loading ends in a later message, so the rows exist only after pumping. If the wait
            // runs out, the assertion leaves this function, and callers wrap open() so that they
            // stop as well.
            ASSERT_TRUE (kvtest::pumpUntil ([this] { return list->getTreeView().isVisible() && list->getTreeView().getRootItem()->getNumSubItems() > 0; },
                                            newsWaitMs));
        }

        juce::TreeViewItem& root() { return *list->getTreeView().getRootItem(); }

        /** The row's component, once the tree has made it; null when it did not (check before
            use). */
        static ProjectTreeViewItem::ProjectItemComponent* component (ProjectTreeViewItem* row)
        {
            // Accepts null so that a lookup by name can be passed in directly; the caller then
            // needs just one check on the result.
            if (row == nullptr)
                return nullptr;
            kvtest::pumpUntil ([row] { return row->getItemComponent() != nullptr; }, newsWaitMs);
            return row->getItemComponent();
        }

        // Looks the row up by name on each call instead of keeping a pointer, so it can be asked
        // again after the tree has changed. Null means the row is not there, which the deletion
        // test waits for.
        ProjectTreeViewItem* night()  { return child (root(), "Night Drive"); }
        ProjectTreeViewItem* master()
        {
            auto* project = night();
            // A missing project gives null here too, so a failed lookup ends in the caller's check
            // and not in a crash.
            return project != nullptr ? child (*project, "master") : nullptr;
        }

        /** Revision 702 of branch 70 tracked in the folder "Copy", which exists; the folder. */
        juce::File trackRevisionInCopy()
        {
            const auto copy = s.folder ("Copy");
            copy.createDirectory();
            // Ties branch 70 and program 2 to the folder, with 702 as the revision it holds. That
            // is why r702 offers Push while r703, of the same branch and program, offers Pull.
            exec ("INSERT INTO TRACKEDBRANCHES VALUES (70, 2, '" + copy.getFullPathName().toStdString() + "', 'h', 702, '', 0);");
            return copy;
        }

        static void closePopups()
        {
            auto& desktop = juce::Desktop::getInstance();
            // Counts down because deleting a popup takes it off the desktop and moves the later
            // ones up; going upwards would skip some.
            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* popup = dynamic_cast<KVPopupDialog*> (desktop.getComponent (i)))
                    delete popup;
        }

        std::unique_ptr<KVProjectList> list;
    };
}

TEST_F (RowCommands, TheThreeMenusAsTables)
{
    trackRevisionInCopy();
    ASSERT_NO_FATAL_FAILURE (open (7));

    ASSERT_NE (master(), nullptr);
    // r703 has no local folder and r702 is the tracked one, so the two show both forms of the
    // revision menu.
    auto* pullRow = component (child (*master(), "r703"));
    auto* pushRow = component (child (*master(), "r702"));
    auto* branchRow = component (master());
    auto* projectRow = component (night());
    ASSERT_NE (pullRow, nullptr);
    ASSERT_NE (pushRow, nullptr);
    ASSERT_NE (branchRow, nullptr);
    ASSERT_NE (projectRow, nullptr);

    // The ids belong to one menu each: 3 is "Pull to" here but "Push" in the tracked revision's
    // menu, so an id means nothing without its row.
    EXPECT_EQ (itemsOf (pullRow->buildMenu()),
               (Items { "1:Open", "2:Pull", "3:Pull to", "8:Pull stems", "4:Send pull request", "-", "6:Open directory" }));
    EXPECT_EQ (itemsOf (pushRow->buildMenu()),
               (Items { "1:Open", "3:Push", "5:Push to", "4:Send pull request", "-", "6:Open directory" }));
    EXPECT_EQ (itemsOf (branchRow->buildMenu()),
               (Items { "1:Show revision history", "2:Push/pull", "3:Manage branch rights" }));
    EXPECT_EQ (itemsOf (projectRow->buildMenu()),
               (Items { "1:Show all incarnations", "2:Manage projects rights", "3:Delete project", "4:Open in web", "-", "5:Invite people" }));

    // The placeholder opens no menu.
    auto* empty = child (*night(), "empty");
    ASSERT_NE (empty, nullptr);
    auto* placeholder = component (child (*empty, "[ Add some files to this project... ]"));
    ASSERT_NE (placeholder, nullptr);
    placeholder->showMenu();
    // The fixture records each menu that is run, so an empty list proves that none was opened.
    EXPECT_TRUE (menus.empty());
}

TEST_F (RowCommands, HistoryAndIncarnationSwitches)
{
    ASSERT_NO_FATAL_FAILURE (open (7));
    auto* branchRow = component (master());
    ASSERT_NE (branchRow, nullptr);
    // The fixture answers each menu with this id. Entry 1 is the history switch on a branch row
    // and the incarnation switch on a project row.
    menuAnswer = 1;

    branchRow->showMenu();
    // Before the switch a program shows only its newest revision. With history on, program 2 lists
    // r703, r702, r701 (3000, 2000, 1000) and then program 3 follows with r704, although its 1500
    // is newer than r701: dates are compared within a program only.
    EXPECT_EQ (names (*master()), (juce::StringArray { "r703", "r702", "r701", "r704" }));
    EXPECT_EQ (itemsOf (branchRow->buildMenu())[0], "1:Hide revision history");
    branchRow->showMenu();
    // The same entry switches back, leaving the newest revision of each of the two programs in
    // use.
    EXPECT_EQ (names (*master()), (juce::StringArray { "r703", "r704" }));

    auto* projectRow = component (night());
    ASSERT_NE (projectRow, nullptr);
    projectRow->showMenu();
    // Showing everything adds the branch without revisions, and the older revisions too.
    EXPECT_EQ (names (*night()), (juce::StringArray { "master", "empty" }));
    // r705 belongs to program 9, which the fixture does not enter in the user's programs table, so
    // it appears only while everything is shown.
    EXPECT_EQ (names (*child (*night(), "master")), (juce::StringArray { "r703", "r702", "r701", "r704", "r705" }));
    projectRow->showMenu();
    EXPECT_EQ (names (*night()), (juce::StringArray { "master" }));
    EXPECT_EQ (names (*child (*night(), "master")), (juce::StringArray { "r703", "r704" }));
}

TEST_F (RowCommands, PullsLandInThePullFolderAsProjectBranchProgramOrAreRefused)
{
    ASSERT_NO_FATAL_FAILURE (open (7));
    const auto projects = ProjectManager::getInstance()->getDefaultPullDirectory();
    ASSERT_NE (master(), nullptr);
    auto* row = component (child (*master(), "r703"));
    ASSERT_NE (row, nullptr);

    row->pull();
    // The record reads revision, folder, tracked or not, files or stems. A plain pull goes to
    // project/branch/program below the pull folder and asks for the folder to be tracked.
    EXPECT_EQ (pulls, (juce::StringArray { "703|" + projects.getChildFile ("Night Drive/master/Live").getFullPathName() + "|tracked|files" }));

    // The chooser writes its title into the same list as the dialogs, so the title is entry 0 and
    // the dialog opened by "Pull to" below is entry 1.
    KVProjectViewHooks::setFolderChooser ([this] (const juce::String& title) { dialogs.add (title); return s.folder ("Stems"); });
    row->pullStems();
    // Stems go straight into the chosen folder, with no project or branch levels, and the folder
    // is not tracked.
    EXPECT_EQ (pulls[1], "703|" + s.folder ("Stems").getFullPathName() + "|-|stems");
    EXPECT_EQ (dialogs, (juce::StringArray { "Please specify a path for your project" }));

    // "Pull to": the dialog, or straight into the folder tracked for the branch and program.
    row->pushPull();
    // Nothing is tracked for branch 70 and program 2 yet, so the dialog has to ask for a folder.
    EXPECT_EQ (dialogs[1], "703|pull");
    // Entered while the list is open, and for revision 701: the command looks the folder up when
    // it runs, and a folder tracked for one revision serves the others of that branch and program.
    exec ("INSERT INTO TRACKEDBRANCHES VALUES (70, 2, '" + s.folder ("Mine").getFullPathName().toStdString() + "', 'h', 701, '', 0);");
    row->pushPull();
    EXPECT_EQ (pulls[2], "703|" + s.folder ("Mine").getFullPathName() + "|-|files");

    // A project name that is not one folder name refuses the pull.
    list.reset();
    ASSERT_NO_FATAL_FAILURE (open (11));
    auto* badProject = child (root(), "Bad/Name");
    ASSERT_NE (badProject, nullptr);
    auto* badBranch = child (*badProject, "master");
    ASSERT_NE (badBranch, nullptr);
    auto* bad = component (child (*badBranch, "r1101"));
    ASSERT_NE (bad, nullptr);
    bad->pull();
    // Still the three pulls from before: the slash in the project's name stops this one before a
    // transfer starts, and the alert names the project.
    EXPECT_EQ (pulls.size(), 3);
    ASSERT_EQ (s.alerts.getShown().size(), 1);
    EXPECT_TRUE (s.alerts.getShown()[0].startsWith ("Unable to pull: \"Bad/Name\""));
}

TEST_F (RowCommands, APushOfAMissingOrEmptyFolderIsRefused)
{
    const auto copy = trackRevisionInCopy();
    // Folders without a file in them count as empty, however deep they go.
    copy.getChildFile ("a/b").createDirectory();
    ASSERT_NO_FATAL_FAILURE (open (7));
    ASSERT_NE (master(), nullptr);
    auto* row = component (child (*master(), "r702"));
    ASSERT_NE (row, nullptr);
    ASSERT_EQ (row->getActionCaption(), "Push");

    row->pushPull();
    EXPECT_EQ (s.alerts.getShown(), (juce::StringArray { "Unable to push: Revision folder is empty" }));

    // One file three levels down is enough for the push to go ahead to its dialog.
    kvtest::ProjectSession::write (copy.getChildFile ("a/b/c/song.als"), "x");
    row->pushPull();
    EXPECT_EQ (dialogs, (juce::StringArray { "702|push" }));

    copy.deleteRecursively();
    row->pushPull();
    // A folder that is gone gets a different message from an empty one.
    EXPECT_EQ (s.alerts.getShown()[1], "Unable to push: This revision doesn't exists locally");
    // The refused push also forgets the folder: its tracking entry is removed, and the row's
    // button turns back into Pull.
    EXPECT_TRUE (rows ("SELECT * FROM TRACKEDBRANCHES").empty());
    EXPECT_EQ (row->getActionCaption(), "Pull");
}

TEST_F (RowCommands, ADeletedProjectsRowGoesOnlyWhenTheServiceAnnouncesIt)
{
    // Opened with 0 because the test needs rows of several projects.
    ASSERT_NO_FATAL_FAILURE (open (0));
    ASSERT_NE (night(), nullptr);

    // Answers the confirmation with its first button, Yes; the 1 used further down is No.
    s.alerts.answer (0);
    night()->deleteProject();
    EXPECT_NE (night(), nullptr);     // still there until the service has deleted it
    // Calls night() anew on each round, so the check never touches the row that the deletion
    // destroys.
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return night() == nullptr; }, 10000));
    EXPECT_EQ (members.deletedProjects(), (std::vector<long long> { 7 }));

    // From here the service refuses, so the row has to stay and the user has to be told.
    members.failWith ("Not allowed");
    s.alerts.answer (0);
    child (root(), "Remix Final")->deleteProject();
    ASSERT_TRUE (kvtest::pumpUntil ([this] { return ! s.alerts.getShown().isEmpty(); }, 10000));
    EXPECT_EQ (s.alerts.getShown()[0], "Delete project: The project \"Remix Final\" could not be deleted.");
    EXPECT_NE (child (root(), "Remix Final"), nullptr);

    // "No" deletes nothing.
    s.alerts.answer (1);
    child (root(), "M-ix")->deleteProject();
    // Gives a request that was wrongly sent the time to reach the service before its absence is
    // checked.
    kvtest::pumpFor (50);
    EXPECT_EQ (s.client.service.requestsTo ("DELETE", "/api/projects/9").size(), 0u);
}

TEST_F (RowCommands, RightsOnlyForTheOwnerAndPullRequestsToOneUser)
{
    ASSERT_NO_FATAL_FAILURE (open (0));
    ASSERT_NE (child (root(), "Remix Final"), nullptr);
    ASSERT_NE (master(), nullptr);
    // Remix Final belongs to user 5. The branch "empty" was created by user 5 inside the user's
    // own project, so owning the project does not give control over that branch's rights.
    child (root(), "Remix Final")->openManagmentRights();
    child (*night(), "empty")->openManagmentRights();
    EXPECT_EQ (s.alerts.getShown(), (juce::StringArray { "Error: It's not your project!", "Error: It's not your branch!" }));

    s.projects.setContributors (7, R"([{"id": 1, "type": "master"}, {"id": 5, "type": "editor"}, {"id": 6, "type": "viewer"}])");
    std::vector<juce::int64> offered;
    std::vector<juce::int64> answer { 5, 6 };
    // Stands in for the window that picks people. It holds the two locals by reference, so
    // assigning a new answer later changes what the next request picks.
    KVNSPAddRecipientsDialog::setPicker ([&] (const std::vector<KVUser*>& candidates) -> std::optional<std::vector<KVUser*>>
    {
        // Keeps only the candidates of the latest call.
        offered.clear();
        std::vector<KVUser*> chosen;
        for (auto* user : candidates)
        {
            offered.push_back (user->GetId());
            if (std::find (answer.begin(), answer.end(), user->GetId()) != answer.end())
                chosen.push_back (user);
        }
        return chosen;
    });

    auto* revision = child (*master(), "r703");
    revision->sendPullRequest();
    // User 1, who sends the request, is not offered as a recipient.
    EXPECT_EQ (offered, (std::vector<juce::int64> { 5, 6 }));
    EXPECT_EQ (s.alerts.getShown()[2], "Error: Please select one user!");
    // Two people were picked, so the request is refused before it reaches the service.
    EXPECT_TRUE (s.client.service.requestsTo ("POST", "/api/projects/7/branches/70/pull-request").empty());

    answer = { 6 };
    revision->sendPullRequest();
    const auto sent = s.client.service.requestsTo ("POST", "/api/projects/7/branches/70/pull-request");
    ASSERT_EQ (sent.size(), 1u);
    // With exactly one person picked, that user's id is the whole body.
    EXPECT_EQ (sent[0].body, "user_id=6");
}

TEST_F (RowCommands, ARevisionFolderDragsOutOncePerPress)
{
    const auto copy = trackRevisionInCopy();
    ASSERT_NO_FATAL_FAILURE (open (7));
    auto& tree = list->getTreeView();
    ASSERT_NE (master(), nullptr);
    auto* tracked = child (*master(), "r702");
    ASSERT_NE (component (tracked), nullptr);

    // The item's own line (its area covers its open sub-items too).
    auto centreOf = [&] (juce::TreeViewItem* row)
    {
        // Cutting the area down to the row's own height puts the centre on its line; otherwise the
        // centre of an open branch would fall on one of its children.
        return row->getItemPosition (true).withHeight (row->getItemHeight()).getCentre();
    };

    // Carried along the row, well past a click's wobble.
    auto carried = [&] (juce::TreeViewItem* row)
    {
        return movedEvent (tree, centreOf (row), centreOf (row) + juce::Point<int> (20, 0));
    };

    // The second event belongs to the same press, so it must not start a second drag of the
    // folder.
    list->mouseDrag (carried (tracked));
    list->mouseDrag (carried (tracked));
    EXPECT_EQ (drags, (juce::StringArray { copy.getFullPathName() + "|copy" }));

    // Letting go ends the press. Without it the checks below would pass merely because a drag had
    // already been made.
    list->mouseUp (mouseEvent (tree, centreOf (tracked), 1, true));
    // Makes sure the points really hit the intended rows, so that a missing drag is due to the row
    // and not to a point that missed it.
    ASSERT_EQ (tree.getItemAt (centreOf (child (*master(), "r703")).y), child (*master(), "r703"));
    ASSERT_EQ (tree.getItemAt (centreOf (tracked).y), tracked);
    EXPECT_EQ (child (*master(), "r703")->getRevision().getDirectory(), "");
    list->mouseDrag (carried (child (*master(), "r703")));                                  // no local folder
    EXPECT_EQ (drags.size(), 1);
    list->mouseUp (mouseEvent (tree, {}, 1, true));
    ASSERT_EQ (tree.getItemAt (centreOf (master()).y), master());
    list->mouseDrag (carried (master()));                                                   // a branch row
    EXPECT_EQ (drags.size(), 1);
    list->mouseUp (mouseEvent (tree, {}, 1, true));
    // The event is not marked as dragged, so it counts as a click although r702 does have a
    // folder.
    list->mouseDrag (mouseEvent (tree, centreOf (tracked), 1, false));                      // a click, no drag
    EXPECT_EQ (drags.size(), 1) << drags.joinIntoString (" ; ");
}

// A hand that presses Push on a row wobbles a few pixels before it lets go: that is a click on
// the button, never a drag of the revision's folder out of the application.
TEST_F (RowCommands, APressThatWobblesStaysAClickAndOnlyAClearMoveDragsTheFolderOut)
{
    trackRevisionInCopy();
    ASSERT_NO_FATAL_FAILURE (open (7));
    auto& tree = list->getTreeView();
    auto* tracked = child (*master(), "r702");
    auto* row = component (tracked);
    ASSERT_NE (row, nullptr);
    auto* push = row->getActionButton();
    ASSERT_NE (push, nullptr);
    ASSERT_TRUE (push->isShowing());

    const auto pressed = push->getLocalBounds().getCentre();
    // The same point on the row's own line as in the test above, given in the tree's coordinates.
    const auto rowLine = tracked->getItemPosition (true).withHeight (tracked->getItemHeight()).getCentre();
    // The component is the one pressed, and both points are in its coordinates.
    struct Case { const char* what; juce::Component* on; juce::Point<int> from, to; bool drags; };
    // Moves of more than 4 pixels already carry the event's dragged flag, so that flag alone must
    // not start a drag. On the row, 6 pixels is still a click and 12 is a drag. On the button,
    // what counts is leaving it: 12 pixels along it or 3 past its edge stay a click, 20 past the
    // edge is a drag.
    const std::vector<Case> cases {
        { "Push pressed, moved 5 px",                     push, pressed, pressed + juce::Point<int> (5, 0), false },
        { "Push pressed, moved 7 px",                     push, pressed, pressed + juce::Point<int> (0, 7), false },
        { "Push pressed, moved 12 px along the button",   push, pressed, pressed + juce::Point<int> (12, 0), false },
        { "Push pressed, let go 3 px beyond its edge",    push, pressed, { pressed.x, push->getHeight() + 3 }, false },
        { "Push pressed, carried clearly off it",         push, pressed, { pressed.x, push->getHeight() + 20 }, true },
        { "the row pressed, moved 6 px",                  &tree, rowLine, rowLine + juce::Point<int> (6, 0), false },
        { "the row pressed, carried 12 px",               &tree, rowLine, rowLine + juce::Point<int> (12, 0), true },
    };

    for (const auto& c : cases)
    {
        // Each case starts with no recorded drags, and the release below ends its press so that
        // the next case can drag again.
        drags.clear();
        list->mouseDrag (movedEvent (*c.on, c.from, c.to));
        list->mouseUp (movedEvent (*c.on, c.from, c.to));
        EXPECT_EQ (drags.size(), c.drags ? 1 : 0) << c.what;
    }
}

// Sorts forty mixed rows and then asks the comparator directly. Rows of one program may change
// places only among themselves, so each position keeps its kind, and rows that are not registered
// revisions stay where they were.
TEST (SortByDate, OrdersEachProgramNewestFirstAndLeavesOtherRowsInPlace)
{
    ProjectTreeViewItem branch (KVBranch (1, "b"));
    // A fixed seed gives the same dates on each run.
    juce::Random random (1234);
    std::vector<int> kinds;   // 0 heading, 1 unregistered, 2 and 3 programs

    for (int i = 0; i < 40; ++i)
    {
        // Position 5 is a heading and 10 an unregistered revision. Of the rest, the 14 multiples
        // of 3 belong to program 3 and the other 24 to program 2, so the two programs are
        // interleaved.
        const int kind = i == 5 ? 0 : i == 10 ? 1 : (i % 3 == 0 ? 3 : 2);
        kinds.push_back (kind);
        if (kind == 0)
        {
            branch.addSubItem (new ProjectTreeViewItem (false, "heading", {}, {}, {}));
            continue;
        }

        // The unregistered row has id 0 but still names program 2, so it would be moved if the
        // sort looked at the program alone. Dates are multiples of 100 from 0 to 4900, so equal
        // ones can occur.
        const auto json = "{\"id\": " + juce::String (kind == 1 ? 0 : 100 + i) + ", \"software_id\": " + juce::String (kind == 1 ? 2 : kind)
                        + ", \"commit_date\": \"" + juce::String (random.nextInt (50) * 100) + "\", \"title\": \"t" + juce::String (i) + "\"}";
        branch.addSubItem (new ProjectTreeViewItem (GenericProject (juce::JSON::parse (json), 1)));
    }

    branch.sortRevisions();

    ASSERT_EQ (branch.getNumSubItems(), 40);
    EXPECT_EQ (static_cast<ProjectTreeViewItem*> (branch.getSubItem (5))->name, "heading");
    EXPECT_EQ (static_cast<ProjectTreeViewItem*> (branch.getSubItem (10))->revision.getID(), 0);

    for (int program : { 2, 3 })
    {
        // Starts at the largest value so that the first row of each program passes the comparison.
        juce::int64 previous = std::numeric_limits<juce::int64>::max();
        int count = 0;
        for (int i = 0; i < 40; ++i)
        {
            if (kinds[(size_t) i] != program)
                continue;
            const auto& revision = static_cast<ProjectTreeViewItem*> (branch.getSubItem (i))->revision;
            // The position must still hold its program, which shows that the two were not mixed
            // while sorting.
            EXPECT_EQ (revision.getSoftwareID(), program) << i;
            // Equal dates are allowed, so this asks for "not newer" instead of "older".
            EXPECT_LE (revision.getCommitDate().toMilliseconds(), previous) << i;
            previous = revision.getCommitDate().toMilliseconds();
            ++count;
        }
        // Guards against a loop that compared next to nothing.
        EXPECT_GT (count, 8);
    }

    // The comparator itself: equal times answer 1 both ways; rows it does not order answer 0.
    auto revision = [] (int id, int software, int date)
    {
        return std::make_unique<ProjectTreeViewItem> (GenericProject (juce::JSON::parse ("{\"id\": " + juce::String (id)
            + ", \"software_id\": " + juce::String (software) + ", \"commit_date\": \"" + juce::String (date) + "\"}"), 1));
    };
    // a and b agree in program and date, newer differs in date only, and other is of another
    // program; together they reach each answer of the comparator.
    auto a = revision (1, 2, 500), b = revision (2, 2, 500), newer = revision (3, 2, 900), other = revision (4, 3, 100);
    ProjectTreeViewItem branchRow (KVBranch (9, "x"));
    EXPECT_EQ (SortByDate::compareElements (a.get(), b.get()), 1);
    EXPECT_EQ (SortByDate::compareElements (b.get(), a.get()), 1);
    // The row with the later date sorts first.
    EXPECT_EQ (SortByDate::compareElements (newer.get(), a.get()), -1);
    EXPECT_EQ (SortByDate::compareElements (a.get(), other.get()), 0);
    EXPECT_EQ (SortByDate::compareElements (a.get(), &branchRow), 0);
    EXPECT_EQ (SortByDate::compareElements (&branchRow, a.get()), 0);
    // A missing row is answered like one that has no order, without being read.
    EXPECT_EQ (SortByDate::compareElements (nullptr, a.get()), 0);
}

TEST (ProjectTreeRows, KindsDepthsAndNames)
{
    // The children are created with new and handed to their parents, which own them from then on;
    // they go when root leaves scope, so nothing here deletes them.
    ProjectTreeViewItem root (false, "root", {}, {}, {});
    auto* project = new ProjectTreeViewItem (KorvanthellProject (7, "P"));
    auto* branch = new ProjectTreeViewItem (KVBranch (70, "B"));
    // Program 0 has no picture, which is what the icon check below relies on.
    auto* revision = new ProjectTreeViewItem (GenericProject (juce::JSON::parse (R"({"id": 5, "software_id": 0})"), 7));
    auto* placeholder = ProjectTreeViewItem::createEmptyHelperItem();
    root.addSubItem (project);
    project->addSubItem (branch);
    branch->addSubItem (revision);
    branch->addSubItem (placeholder);

    EXPECT_TRUE (project->mightContainSubItems());
    EXPECT_TRUE (branch->mightContainSubItems());
    EXPECT_FALSE (revision->mightContainSubItems());
    EXPECT_FALSE (placeholder->mightContainSubItems());
    EXPECT_EQ (placeholder->buttonText, "Add files");
    EXPECT_EQ (revision->getItemHeight(), 32);

    // A revision without a program's picture takes the built-in icon and its colour.
    EXPECT_TRUE (revision->buttonIcon.isValid());
    // The button's colour is read from the icon itself, at pixel (4, 4).
    EXPECT_EQ (revision->buttonColour, revision->buttonIcon.getPixelAt (4, 4));

    EXPECT_EQ (root.getParentsDepth (false), 0);
    // The flag tells whether the topmost row counts as a parent. Without it the project is at 0,
    // its branch at 1 and the revision at 2; with it the project is at 1.
    EXPECT_EQ (project->getParentsDepth (false), 0);
    EXPECT_EQ (project->getParentsDepth (true), 1);
    EXPECT_EQ (branch->getParentsDepth (false), 1);
    EXPECT_EQ (revision->getParentsDepth (false), 2);
    // Counts the levels below the row: project, branch, revision.
    EXPECT_EQ (root.getMaxDepth(), 3);
    EXPECT_TRUE (root.isLastInParent (nullptr));
    // The row passed in is the one judged, not the one called: both questions go through root, yet
    // the revision is followed by the placeholder, which is the last in the branch.
    EXPECT_FALSE (root.isLastInParent (revision));
    EXPECT_TRUE (root.isLastInParent (placeholder));

    ProjectTreeViewItem nameless (false, "", {}, {}, {});
    // A row without a name still needs one that tells it apart, so it gets a made-up one beginning
    // with "ID".
    EXPECT_TRUE (nameless.getUniqueName().startsWith ("ID"));
    EXPECT_EQ (project->getUniqueName(), "P");
}

TEST (FileExistingChecker, FindsAFileAnyLevelDown)
{
    kvtest::TempFolder temp;
    const auto deep = temp.get().getChildFile ("deep");
    deep.getChildFile ("a/b/c").createDirectory();
    // Three nested folders but no file: folders alone do not count.
    EXPECT_FALSE (FileExistingChecker::isExistsFilesInDirectory (deep));
    // Hidden files count as files too.
    deep.getChildFile ("a/b/c/.hidden").replaceWithText ("x");
    EXPECT_TRUE (FileExistingChecker::isExistsFilesInDirectory (deep));
    EXPECT_FALSE (FileExistingChecker::isExistsFilesInDirectory (temp.get().getChildFile ("missing")));

    // A loop of links is not followed.
    const auto loop = temp.get().getChildFile ("loop");
    loop.createDirectory();
    // Makes "self" inside the folder a link back to that folder. The check must both come to an
    // end and not take the link for a file.
    loop.createSymbolicLink (loop.getChildFile ("self"), true);
    EXPECT_FALSE (FileExistingChecker::isExistsFilesInDirectory (loop));

    // A folder whose only files are a pull's, gathered in its staging folder beside a folder
    // inside it, holds none of its own.
    const auto projects = temp.get().getChildFile ("Projects");
    projects.getChildFile ("Song").createDirectory();
    // Creating the file also creates its staging folder, whose name is built from the name of the
    // folder "Song" beside it.
    projects.getChildFile (".Song.pulling-0123456789ab/000001.part").create();
    EXPECT_FALSE (FileExistingChecker::isExistsFilesInDirectory (projects));
    // An ordinary file in the real folder changes the answer, although the staging folder is still
    // there.
    projects.getChildFile ("Song/take.wav").create();
    EXPECT_TRUE (FileExistingChecker::isExistsFilesInDirectory (projects));
}

TEST (DesktopOpener, OpensFoldersAndDocumentsButNeverRunsAFile)
{
    kvtest::TempFolder temp;
    const auto song = temp.get().getChildFile ("song.als");
    const auto script = temp.get().getChildFile ("song.sh");
    const auto entry = temp.get().getChildFile ("song.desktop");
    song.replaceWithText ("x");
    script.replaceWithText ("#!/bin/sh\n");
    // Never made executable, unlike the script, so it has to be refused for what it is and not for
    // its permissions.
    entry.replaceWithText ("[Desktop Entry]\n");
    ::chmod (script.getFullPathName().toRawUTF8(), 0755);

    // Folders are accepted, and so is a plain document without execute permission.
    EXPECT_TRUE (KVProjectViewHooks::isSafeToOpen (temp.get()));
    EXPECT_TRUE (KVProjectViewHooks::isSafeToOpen (song));
    EXPECT_FALSE (KVProjectViewHooks::isSafeToOpen (script));
    EXPECT_FALSE (KVProjectViewHooks::isSafeToOpen (entry));
    // A path with nothing behind it is refused even though its ending is the one accepted above,
    // and so is an empty path.
    EXPECT_FALSE (KVProjectViewHooks::isSafeToOpen (temp.get().getChildFile ("missing.als")));
    EXPECT_FALSE (KVProjectViewHooks::isSafeToOpen (juce::File()));
}

} // namespace RowCommandsTestFile
