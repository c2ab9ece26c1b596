#pragma once

// The real application against the local service program, with a pointer that clicks through
// the launch window's peer as a person does: the scan of "Start tracking", the rows of Load
// project's tree (projects, branches, revisions) opened and their menus answered.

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

namespace kvtest
{
    struct ProjectTreeSession : public LocalServiceSession
    {
        using LocalServiceSession::LocalServiceSession;
        ~ProjectTreeSession() override { KVProjectViewHooks::setMenuRunner ({}); }

        void logInAndPoint()
        {
            logIn();
            if (app != nullptr && app->launchWindow != nullptr)
                pointer = std::make_unique<PeerPointer> (*app->launchWindow);
        }

        /** A click in the middle of a component, through the window's peer. */
        bool clickOn (juce::Component* component)
        {
            if (component == nullptr || ! pumpUntil ([&] { return component->isShowing(); }, 5000))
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
            const bool ended = pumpUntil ([]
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
            if (list == nullptr || ! pumpUntil ([&] { return ! list->isUpdating() && list->getTreeView().isShowing(); }, 20000))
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
            pumpUntil ([&]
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
                if (! pumpUntil ([&] { return row (names) != nullptr && row (names)->isOpen(); }, 5000))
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
            return chooseFromRowMenu (juce::StringArray (project), entry);
        }

        /** A right click on a row of the tree (a project, a branch or a revision, by their
            names); its menu answers with the entry of that text. */
        ::testing::AssertionResult chooseFromRowMenu (const juce::StringArray& names, const juce::String& entry)
        {
            KVProjectViewHooks::setMenuRunner ([entry] (const juce::PopupMenu& menu)
            {
                for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
                    if (item.getItem().text == entry)
                        return item.getItem().itemID;
                return 0;
            });
            auto* row = shownRow (names);
            if (row == nullptr)
                return ::testing::AssertionFailure() << names.joinIntoString (" / ") << " does not show";
            pointer->click (pointer->at (*row, { row->getWidth() / 3, row->getHeight() / 2 }), juce::ModifierKeys::rightButtonModifier);
            return ::testing::AssertionSuccess();
        }

        /** The person asks the project's menu for every incarnation and opens the branch until
            the revision shows under it. A list the service sends later (the one asked at the
            login, or at a push's or pull's end) builds the tree anew with the unused
            incarnations hidden again, as a new row starts: the person then asks again. */
        ::testing::AssertionResult showAllIncarnationsUntil (const juce::String& project, const juce::String& branch,
                                                             const juce::String& revision)
        {
            for (const auto end = juce::Time::getMillisecondCounter() + 30000; juce::Time::getMillisecondCounter() < end;)
            {
                if (auto opened = openBranch (project, branch); ! opened)
                    return opened;
                if (namesUnder ({ project, branch }).contains (revision))
                    return ::testing::AssertionSuccess();
                if (auto chosen = chooseFromProjectMenu (project, "Show all incarnations"); ! chosen)
                    return chosen;
                kvtest::pumpFor (500);
            }
            return ::testing::AssertionFailure() << revision << " never shows under " << project << " / " << branch;
        }

        std::unique_ptr<PeerPointer> pointer;
        KVProjectList* list = nullptr;
    };
}
