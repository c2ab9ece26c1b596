// The project tree of Load project on a first login, against the local service program that
// ./run.sh starts, with a fresh HOME that holds no project of any music program: the person
// lets the client look for projects (it finds none), opens Load project, a project and its
// branch, and sees the branch's revisions; after pulling one, the rebuilt tree still shows them.
// All of it with clicks through the launch window's peer.

#include "LocalServiceSession.h"

#include "client/projects/ProjectScanner.h"
#include "client/ui/projects/KVProjectViewHooks.h"
#include "client/ui/projects/KVLoadProjectTab.h"
#include "client/ui/projects/KVNewProjectTab.h"
#include "client/ui/projects/local/KVNewProjectMainView.h"
#include "client/ui/projects/tree/KVLoadProjectTabContent.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "support/PeerPointer.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FirstLoginProjectTreeTestFile
{

namespace
{
    struct FirstLoginProjectTree : public kvtest::LocalServiceSession
    {
        FirstLoginProjectTree() : LocalServiceSession ("FirstLoginProjectTree") {}
        ~FirstLoginProjectTree() override { KVProjectViewHooks::setMenuRunner ({}); }

        void logInAndPoint()
        {
            logIn();
            if (app != nullptr && app->launchWindow != nullptr)
                pointer = std::make_unique<kvtest::PeerPointer> (*app->launchWindow);
        }

        /** A click in the middle of a component, through the window's peer. */
        bool clickOn (juce::Component* component)
        {
            if (component == nullptr || ! kvtest::pumpUntil ([&] { return component->isShowing(); }, 5000))
                return false;
            pointer->click (pointer->at (*component, component->getLocalBounds().getCentre()));
            return true;
        }

        /** The person clicks "Start tracking" on the New project tab; the scan runs to its end. */
        ::testing::AssertionResult letTheScanRun()
        {
            if (! clickOn (button (0, "New project")))
                return ::testing::AssertionFailure() << "no New project tab";
            auto& start = app->launchWindow->getInterface()->getNewProjectTab().getMainView().getPlaceholder().getButton();
            if (! clickOn (&start))
                return ::testing::AssertionFailure() << "no \"Start tracking\"";
            const bool ended = kvtest::pumpUntil ([]
            {
                auto* scanner = ProjectScanner::getInstanceWithoutCreating();
                return scanner != nullptr && scanner->getScanRequests() > 0 && ! scanner->isScanning();
            }, 20000);
            return ended ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the scan did not end";
        }

        /** The person clicks "Load project"; its list has fetched the projects. */
        juce::TreeView* openLoadProject()
        {
            if (! clickOn (button (0, "Load project")))
                return nullptr;
            list = app->launchWindow->getInterface()->getLoadProjectTab().getContent().getProjectList();
            if (list == nullptr || ! kvtest::pumpUntil ([&] { return ! list->isUpdating() && list->getTreeView().isShowing(); }, 20000))
                return nullptr;
            return &list->getTreeView();
        }

        static ProjectTreeViewItem* subRow (juce::TreeViewItem* parent, const juce::String& name)
        {
            for (int i = 0; parent != nullptr && i < parent->getNumSubItems(); ++i)
                if (auto* row = dynamic_cast<ProjectTreeViewItem*> (parent->getSubItem (i)); row != nullptr && row->name == name)
                    return row;
            return nullptr;
        }

        /** A row by the names of its project and branch (and revision), looked up anew each time:
            any notice may build the tree again. */
        ProjectTreeViewItem* row (const juce::StringArray& names) const
        {
            juce::TreeViewItem* item = list != nullptr ? list->getTreeView().getRootItem() : nullptr;
            for (const auto& name : names)
                item = subRow (item, name);
            return dynamic_cast<ProjectTreeViewItem*> (item);
        }

        juce::StringArray namesUnder (const juce::StringArray& names) const
        {
            juce::StringArray found;
            auto* parent = row (names);
            for (int i = 0; parent != nullptr && i < parent->getNumSubItems(); ++i)
                if (auto* sub = dynamic_cast<ProjectTreeViewItem*> (parent->getSubItem (i)))
                    found.add (sub->name);
            return found;
        }

        /** The row's component once it shows on screen. */
        juce::Component* shownRow (const juce::StringArray& names) const
        {
            juce::Component* shown = nullptr;
            kvtest::pumpUntil ([&]
            {
                auto* r = row (names);
                shown = r != nullptr && r->getItemComponent() != nullptr && r->getItemComponent()->isShowing() ? r->getItemComponent() : nullptr;
                return shown != nullptr;
            }, 20000);
            return shown;
        }

        /** The person opens the project's row, then its branch's row, by clicks. */
        ::testing::AssertionResult openBranch (const juce::String& project, const juce::String& branch)
        {
            for (const auto& names : { juce::StringArray (project), juce::StringArray (project, branch) })
            {
                if (row (names) != nullptr && row (names)->isOpen())
                    continue;
                auto* component = shownRow (names);
                if (component == nullptr)
                    return ::testing::AssertionFailure() << names.joinIntoString (" / ") << " does not show";
                pointer->click (pointer->at (*component, { component->getWidth() / 3, component->getHeight() / 2 }));
                if (! kvtest::pumpUntil ([&] { return row (names) != nullptr && row (names)->isOpen(); }, 5000))
                    return ::testing::AssertionFailure() << names.joinIntoString (" / ") << " does not open";
            }
            return ::testing::AssertionSuccess();
        }

        static juce::TextButton* buttonIn (juce::Component& root, const juce::String& text)
        {
            if (auto* b = dynamic_cast<juce::TextButton*> (&root); b != nullptr && b->getButtonText() == text && b->isShowing())
                return b;
            for (auto* child : root.getChildren())
                if (auto* found = buttonIn (*child, text))
                    return found;
            return nullptr;
        }

        /** A right click on the project's row; its menu answers with the entry of that text. */
        ::testing::AssertionResult chooseFromProjectMenu (const juce::String& project, const juce::String& entry)
        {
            KVProjectViewHooks::setMenuRunner ([entry] (const juce::PopupMenu& menu)
            {
                for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
                    if (item.getItem().text == entry)
                        return item.getItem().itemID;
                return 0;
            });
            auto* row = shownRow ({ project });
            if (row == nullptr)
                return ::testing::AssertionFailure() << project << " does not show";
            pointer->click (pointer->at (*row, { row->getWidth() / 3, row->getHeight() / 2 }), juce::ModifierKeys::rightButtonModifier);
            return ::testing::AssertionSuccess();
        }

        std::unique_ptr<kvtest::PeerPointer> pointer;
        KVProjectList* list = nullptr;
    };
}

TEST_F (FirstLoginProjectTree, BranchesShowTheirRevisionsWhenNoProjectOfTheirProgramIsOnThisComputer)
{
    logInAndPoint();
    ASSERT_NE (pointer, nullptr);
    ASSERT_TRUE (letTheScanRun());
    ASSERT_NE (openLoadProject(), nullptr);

    // One case per branch with revisions of the demo account's projects: each shows its newest
    // revision, whichever program made it, with no menu.
    struct Case { const char* project; const char* branch; const char* newest; };
    for (const auto& c : { Case { "Night Drive", "master", "vocals in" }, Case { "Night Drive", "strings", "string parts" },
                           Case { "Harbour Lights", "master", "arrangement" } })
    {
        SCOPED_TRACE (juce::String (c.project) + " / " + c.branch);
        ASSERT_TRUE (openBranch (c.project, c.branch));
        EXPECT_EQ (namesUnder ({ c.project, c.branch }).joinIntoString (", "), juce::String (c.newest));
    }
    kvtest::pumpFor (400);
    screenshot ("LoadProject");

    // Every incarnation and back: the branches show what they showed before.
    ASSERT_TRUE (chooseFromProjectMenu ("Night Drive", "Show all incarnations"));
    EXPECT_EQ (namesUnder ({ "Night Drive" }).joinIntoString (", "), "master, strings");
    EXPECT_EQ (namesUnder ({ "Night Drive", "master" }).joinIntoString (", "), "vocals in, first mix");
    ASSERT_TRUE (chooseFromProjectMenu ("Night Drive", "Hide unused incarnations"));
    EXPECT_EQ (namesUnder ({ "Night Drive" }).joinIntoString (", "), "master, strings");
    EXPECT_EQ (namesUnder ({ "Night Drive", "master" }).joinIntoString (", "), "vocals in");
    EXPECT_TRUE (failedTasks.seen.isEmpty()) << failedTasks.seen.joinIntoString (" / ");
}

TEST_F (FirstLoginProjectTree, ABranchStillShowsItsRevisionsOnceOneOfThemIsPulled)
{
    logInAndPoint();
    ASSERT_NE (pointer, nullptr);
    ASSERT_NE (openLoadProject(), nullptr);

    // The person asks the project's menu (a right click on its row) for every incarnation,
    // opens the branch and presses the newest revision's "Pull".
    ASSERT_TRUE (chooseFromProjectMenu ("Night Drive", "Show all incarnations"));
    ASSERT_TRUE (openBranch ("Night Drive", "master"));
    ASSERT_EQ (namesUnder ({ "Night Drive", "master" }).joinIntoString (", "), "vocals in, first mix");
    const auto* treeBeforePull = list->getTreeView().getRootItem();

    auto* revision = shownRow ({ "Night Drive", "master", "vocals in" });
    ASSERT_NE (revision, nullptr);
    ASSERT_TRUE (clickOn (buttonIn (*revision, "Pull")));
    const auto session = home.get().getChildFile ("Korvanthell/Projects/Night Drive/master/Ardour/Night Drive.ardour");
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return session.existsAsFile(); }, 30000)) << failedTasks.seen.joinIntoString (" / ");

    // The pull's end builds the tree anew from the service's list: the pulled revision has its
    // local copy now, the older one is still to pull, and no placeholder.
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        auto* tasks = TaskPanel::getInstanceWithoutCreating();
        return list->getTreeView().getRootItem() != treeBeforePull && ! list->isUpdating()
            && (tasks == nullptr || tasks->getNumRows() == 0);
    }, 30000));
    kvtest::pumpFor (300);
    EXPECT_EQ (namesUnder ({ "Night Drive", "master" }).joinIntoString (", "), "vocals in, first mix");
    auto* pulled = shownRow ({ "Night Drive", "master", "vocals in" });
    ASSERT_NE (pulled, nullptr);
    EXPECT_NE (buttonIn (*pulled, "Push"), nullptr);
    screenshot ("AfterPull");
    EXPECT_TRUE (failedTasks.seen.isEmpty()) << failedTasks.seen.joinIntoString (" / ");
}

} // namespace FirstLoginProjectTreeTestFile
