// The commands of the project tree rows: context menus, pull and push, opening, deletion,
// rights, pull requests and previews.

#include "client/ui/projects/tree/ProjectTreeViewItem.h"

#include "client/library/AudioPlayManager.h"
#include "client/model/UserInfoManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVSoftware.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/TaskPanel.h"
#include "client/net/WorkerLauncher.h"
#include "client/net/Web.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/kit/buttons/KVIconedTextButton.h"
#include "client/ui/projects/KVProjectViewHooks.h"
#include "client/ui/projects/tree/KVProjectManagementComponent.h"
#include "client/ui/projects/tree/ProjectTreeStepper.h"
#include "client/ui/projects/wizards/KVCreateOrSelectProjectBranchComponent.h"
#include "client/ui/projects/wizards/KVNSPAddRecipientsDialog.h"
#include "platform/KVFolderWalk.h"
#include "platform/KVPathNames.h"

namespace
{
    enum class MenuKind { none, revision, branch, project };

    juce::int64 selfId()
    {
        auto* self = UserInfoManager::getInstance()->GetSelf();
        return self != nullptr ? self->GetId() : 0;
    }

    /** The share-token page of a project; empty when no token can be made. */
    juce::String projectPage (int projectId)
    {
        const auto token = IProjectManager::cryptProjectId (projectId);
        return token.isEmpty() ? juce::String() : juce::String (URL_GENERAL()) + "/jobs/view/" + token;
    }

    /** Older revisions are opened in their programs, which write into the folder: the folder
        watcher is told to pass over those changes. */
    void noteOpeningOfOlderRevision (const GenericProject& revision)
    {
        if (ProjectManager::getInstance()->getNewestRevIDForSoftware (revision.getProjectID(), revision.getBranchID(),
                                                                      revision.getSoftwareID()) != revision.getID())
            KVBackUpPaths::getInstance()->add (revision.getDirectory(), juce::Time::getCurrentTime());
    }
}

//==============================================================================
static MenuKind menuKindOf (ProjectTreeViewItem* item, bool hasActionButton)
{
    if (item == nullptr)
        return MenuKind::none;
    if (hasActionButton)
        return MenuKind::revision;
    if (item->isPlaceholder)
        return MenuKind::none;
    if (item->branch.getID() != 0)
        return MenuKind::branch;
    if (item->project.getUuid() != 0)
        return MenuKind::project;
    return MenuKind::none;
}

juce::PopupMenu ProjectTreeViewItem::ProjectItemComponent::buildMenu()
{
    juce::PopupMenu menu;
    switch (menuKindOf (item, hasActionButton))
    {
        case MenuKind::revision:
        {
            const auto caption = getActionCaption();
            menu.addItem (1, "Open");
            if (caption == "Pull")
            {
                menu.addItem (2, caption);
                menu.addItem (3, "Pull to");
                menu.addItem (8, "Pull stems");
            }
            else
            {
                menu.addItem (3, caption);
                menu.addItem (5, "Push to");
            }
            menu.addItem (4, "Send pull request");
            menu.addSeparator();
            menu.addItem (6, "Open directory");
            break;
        }
        case MenuKind::branch:
            menu.addItem (1, revisionHistoryShown ? "Hide revision history" : "Show revision history");
            menu.addItem (2, "Push/pull");
            menu.addItem (3, "Manage branch rights");
            break;
        case MenuKind::project:
            menu.addItem (1, allIncarnationsShown ? "Hide unused incarnations" : "Show all incarnations");
            menu.addItem (2, "Manage projects rights");
            menu.addItem (3, "Delete project");
            menu.addItem (4, "Open in web");
            menu.addSeparator();
            menu.addItem (5, "Invite people");
            break;
        case MenuKind::none:
            break;
    }
    return menu;
}

void ProjectTreeViewItem::ProjectItemComponent::showMenu()
{
    if (item == nullptr)
        return;

    const auto menu = buildMenu();
    if (menu.getNumItems() == 0)
        return;

    // While the menu is open a notice may rebuild the tree, deleting this component and its
    // row: the choice goes to the row found again, if it is still there.
    const Trace trace (*item);
    const int chosen = KVProjectViewHooks::runMenu (menu);

    if (auto* component = trace.findComponent())
        component->handleMenuResult (chosen);
}

void ProjectTreeViewItem::ProjectItemComponent::handleMenuResult (int id)
{
    // The row may have gone while the menu was open.
    if (item == nullptr || id == 0)
        return;

    switch (menuKindOf (item, hasActionButton))
    {
        case MenuKind::revision:
        {
            const auto caption = getActionCaption();
            if (id == 1)       item->openFile (true);
            else if (id == 2)  pull();
            else if (id == 3)  { if (caption == "Push") pushTo (true); else pushPull(); }
            else if (id == 8)  pullStems();
            else if (id == 5)  pushTo (false);
            else if (id == 4)  item->sendPullRequest();
            else if (id == 6)  item->openProjectFolder();
            break;
        }
        case MenuKind::branch:
            if (id == 1)       switchHistory();
            else if (id == 3)  item->openManagmentRights();
            break;
        case MenuKind::project:
            if (id == 1)       switchIncarnations();
            else if (id == 2)  item->openManagmentRights();
            else if (id == 3)  item->deleteProject();
            else if (id == 4)  { const auto page = projectPage (item->project.getUuid()); if (page.isNotEmpty()) ProjectManager::openWebPage (page); }
            else if (id == 5)  KVProjectViewHooks::runInviteDialog (item->name);
            break;
        case MenuKind::none:
            break;
    }
}

void ProjectTreeViewItem::ProjectItemComponent::switchHistory()
{
    // The history and the first view show the same programs (with none chosen yet, the
    // branch's own), so hiding the history brings the first view back as it was.
    findWrapper();
    const auto used = wrapper != nullptr ? wrapper->getEnabledSoft() : juce::Array<int>();
    const auto branch = item->branch;
    item->clearSubItems();
    fillBranchRow (*item, branch, used, wrapper, ! revisionHistoryShown);
    revisionHistoryShown = ! revisionHistoryShown;
}

void ProjectTreeViewItem::ProjectItemComponent::switchIncarnations()
{
    findWrapper();
    const auto used = wrapper != nullptr ? wrapper->getEnabledSoft() : juce::Array<int>();
    const auto branches = item->project.getBranches();
    item->clearSubItems();

    for (const auto& branch : branches)
    {
        auto row = std::make_unique<ProjectTreeViewItem> (branch);

        if (allIncarnationsShown)
        {
            // Back to what the tree shows by itself: a branch none of whose programs is used
            // here keeps its own programs' recent revisions rather than vanishing.
            addRevisionsToShow (*row, branch, used, wrapper);
            if (row->getNumSubItems() == 0)
                continue;
        }
        else
        {
            for (const auto& revision : branch.getRevisions())
                if (revision.getSoftwareID() > 0)
                    row->addSubItem (new ProjectTreeViewItem (revision));
        }

        row->sortRevisions();
        item->addSubItem (row.release());
    }

    allIncarnationsShown = ! allIncarnationsShown;
}

//==============================================================================
juce::String ProjectTreeViewItem::ProjectItemComponent::pullFolder (const GenericProject& revision)
{
    auto* service = ProjectManager::getInstance();
    juce::StringArray names;

    if (auto known = service->getProjectByID (revision.getProjectID()))
    {
        const auto branch = service->getBranchById (revision.getBranchID(), revision.getProjectID());
        if (branch.getID() == 0)
            return {};
        names.add (known->getName());
        names.add (branch.getName());
    }
    else
    {
        // A revision of another user's project: its comment names the project and the branch.
        names.addTokens (revision.getComment(), "/", {});
    }

    const auto program = KVSoftware::getSoftwareById (revision.getSoftwareID()).GetName();
    if (program.isNotEmpty())
        names.add (program);

    // Every part names one folder below the pull folder, or the pull is refused: a server
    // name must never lead the files elsewhere.
    auto folder = service->getDefaultPullDirectory();
    for (const auto& part : names)
    {
        const auto child = childOf (folder, part);
        if (child == juce::File())
        {
            KVAlertPresenter::warn ("Unable to pull", "\"" + part + "\" cannot name a folder, so the revision was not pulled.");
            return {};
        }
        folder = child;
    }
    return folder.getFullPathName();
}

void ProjectTreeViewItem::ProjectItemComponent::pull()
{
    if (item == nullptr)
        return;

    auto revision = item->revision;
    const auto folder = pullFolder (revision);
    if (folder.isNotEmpty())
        KVProjectViewHooks::startPull (revision, folder, true, false);

    if (item != nullptr)
        updateButtonsText();
}

void ProjectTreeViewItem::ProjectItemComponent::pushPull()
{
    if (item == nullptr)
        return;

    findWrapper();

    // The dialog is modal: a notice may rebuild the tree while it is open, deleting this
    // component and its row. The dialog works on a copy of the record, and nothing of the row
    // is used after it without finding the row again.
    const Trace trace (*item);
    auto revision = item->revision;

    if (getActionCaption() == "Push")
    {
        const auto rows = wrapper != nullptr ? wrapper->getHashAndPath (revision) : std::vector<DBWrapper::Row>();
        if (! rows.empty())
        {
            revision.setDirectory (DBStatement::textOf (rows.front(), "path"));
            item->revision.setDirectory (revision.getDirectory());
        }

        const juce::File folder (revision.getDirectory());
        if (rows.empty() || ! folder.exists())
        {
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::NoIcon, "Unable to push", "This revision doesn't exists locally");
            if (wrapper != nullptr)
                wrapper->revisionLost (revision);
        }
        else if (folder.isDirectory())
        {
            if (FileExistingChecker::isExistsFilesInDirectory (folder))
                KVProjectViewHooks::runPullDialog (revision, true);
            else
                KVAlertPresenter::warn ("Unable to push", "Revision folder is empty");
        }
    }
    else
    {
        const auto existing = wrapper != nullptr ? wrapper->getExistingPathForRevision (revision) : juce::String();
        if (existing.isNotEmpty())
        {
            auto copy = revision;
            KVProjectViewHooks::startPull (copy, existing, false, false);
        }
        else
        {
            KVProjectViewHooks::runPullDialog (revision, false);
        }
    }

    if (auto* component = trace.findComponent())
        component->updateButtonsText();
}

void ProjectTreeViewItem::ProjectItemComponent::pushTo (bool flag)
{
    if (item == nullptr)
        return;

    auto* component = new KVCreateOrSelectProjectBranchComponent (item->revision.getDirectory(), item->revision, flag, nullptr);
    auto& popup = KVPopupDialog::launchAsynchronously (component, {}, nullptr);
    popup.setArrowSize (0.0f);
    popup.setTopLeftPosition (getScreenPosition() + juce::Point<int> (150, -100));
}

void ProjectTreeViewItem::ProjectItemComponent::pullStems()
{
    if (item == nullptr)
        return;

    // The chooser is modal: the row may go while it is open, and with its project the pull.
    const Trace trace (*item);
    auto revision = item->revision;

    const auto folder = KVProjectViewHooks::chooseFolder ("Please specify a path for your project");
    if (folder == juce::File() || trace.findRow() == nullptr)
        return;

    KVProjectViewHooks::startPull (revision, folder.getFullPathName(), false, true);
}

void ProjectTreeViewItem::ProjectItemComponent::showWorkspace()
{
    if (item == nullptr || item->getOwnerView() == nullptr)
        return;

    const auto page = projectPage (item->project.getUuid());
    if (page.isNotEmpty())
        ProjectManager::openWebPage (page + "/?panel=workspace");
}

//==============================================================================
void ProjectTreeViewItem::openFile (bool pullWhenMissing)
{
    if (revision.getID() == 0)
        return;

    juce::File folder (revision.getDirectory());
    if (folder.getFullPathName().isEmpty() && getOwnerView() != nullptr)
        if (auto* database = findWrapper())
        {
            const auto rows = database->getHashAndPath (revision);
            if (! rows.empty())
                folder = juce::File (DBStatement::textOf (rows.front(), "path"));
        }

    if (folder.getFullPathName().isEmpty())
    {
        if (pullWhenMissing && itemComponent != nullptr)
            itemComponent->pull();
        return;
    }

    const auto patterns = revision.getSoftwareID() > 0 ? KVSoftware::getSoftwareById (revision.getSoftwareID()).GetPatterns()
                                                       : juce::String();
    bool opened = false;

    if (folder.isDirectory())
    {
        if (patterns.isNotEmpty())
        {
            const auto first = patterns.upToFirstOccurrenceOf (";", false, false).trim();
            auto found = KVFolderWalk::allBelow (folder, juce::File::findFiles, first);
            if (! found.isEmpty())
            {
                // Sorted, so the same folder always opens the same file.
                found.sort();
                revision.setDirectory (folder);
                noteOpeningOfOlderRevision (revision);
                KVProjectViewHooks::openWithDesktop (found.getFirst());
                opened = true;
            }
        }
    }
    else
    {
        noteOpeningOfOlderRevision (revision);
        KVProjectViewHooks::openWithDesktop (folder);
        opened = true;
    }

    if (! opened && pullWhenMissing && itemComponent != nullptr)
        itemComponent->pull();
}

void ProjectTreeViewItem::openProjectFolder()
{
    if (revision.getDirectory().isEmpty())
    {
        KVAlertPresenter::warn ("Error", "Nothing to open");
        return;
    }
    KVProjectViewHooks::openWithDesktop (juce::File (revision.getDirectory()));
}

void ProjectTreeViewItem::deleteProject()
{
    // The question is modal: a notice may rebuild the tree meanwhile and delete this row, so
    // what the deletion needs is taken first, and it goes ahead only while the project's row
    // is still there (never on whatever row took its place).
    const auto projectId = project.getUuid();
    const auto title = name;
    const Trace trace (*this);

    const int answer = KVAlertPresenter::get().ask (juce::MessageBoxIconType::WarningIcon, "Delete project",
                                                    "Are you sure that you want to delete this project?", { "Yes", "No" });
    if (answer != 0 || projectId <= 0 || trace.findRow() == nullptr)
        return;

    // The row stays until the project service announces the deletion ("ProjectDeleted"), on
    // which the list rebuilds; a deletion the server refused is told to the user.
    const bool tasksShown = TaskPanel::getInstance()->getNumRows() > 0;
    WorkerLauncher::start ("Delete project", [projectId, tasksShown, title]
    {
        // A call abandoned by the quit is no refusal of the server's.
        if (! ProjectManager::getInstance()->deleteProject ((juce::uint64) projectId, tasksShown)
            && ! WorkerLauncher::stopRequested())
            KVAlertPresenter::warn ("Delete project", "The project \"" + title + "\" could not be deleted.");
    });
}

void ProjectTreeViewItem::openManagmentRights()
{
    const KVBranch* b = branch.getID() != 0 ? &branch : nullptr;
    std::shared_ptr<KorvanthellProject> p;
    if (project.getUuid() != 0)
        p = std::make_shared<KorvanthellProject> (project);
    else if (b != nullptr)
        p = ProjectManager::getInstance()->getProjectByID (b->getProjectID());

    const auto self = selfId();
    if (b == nullptr)
    {
        if (p == nullptr || p->getOwnerID() != self)
        {
            KVAlertPresenter::warn ("Error", "It's not your project!");
            return;
        }
    }
    else if (b->getUserID() != self)
    {
        KVAlertPresenter::warn ("Error", "It's not your branch!");
        return;
    }

    auto* dialog = new KVProjectManagementComponent (p.get(), b);
    auto* window = getOwnerView() != nullptr ? getOwnerView()->getTopLevelComponent() : nullptr;
    juce::Rectangle<int> area;
    if (window != nullptr && itemComponent != nullptr)
        area = window->getLocalArea (itemComponent, itemComponent->getLocalBounds());

    auto& popup = KVPopupDialog::launchAsynchronously (dialog, area, window);
    popup.setColour (KVPopupDialog::backgroundColourId, juce::Colours::white);
    popup.setColour (KVPopupDialog::outlineColourId, juce::Colours::grey);
}

void ProjectTreeViewItem::sendPullRequest()
{
    auto* branchRow = dynamic_cast<ProjectTreeViewItem*> (getParentItem());
    auto* projectRow = branchRow != nullptr ? dynamic_cast<ProjectTreeViewItem*> (branchRow->getParentItem()) : nullptr;
    if (branchRow == nullptr || branchRow->branch.getID() == 0 || projectRow == nullptr || projectRow->project.getUuid() == 0)
        return;

    const auto self = selfId();
    std::vector<KVUser*> candidates;
    for (const auto& [user, role] : projectRow->project.getContributors (true))
        if (user != nullptr && user->GetId() != self)
            candidates.push_back (user);

    // The picker is modal: the rows may go while it is open. The request names the project
    // and branch taken before, and is sent only while this row is still there.
    const auto projectId = (juce::uint64) projectRow->project.getUuid();
    const auto branchId = (juce::uint64) branchRow->branch.getID();
    const Trace trace (*this);

    const auto chosen = KVNSPAddRecipientsDialog::pick (candidates);
    if (! chosen.has_value() || trace.findRow() == nullptr)
        return;

    if (chosen->size() != 1)
    {
        KVAlertPresenter::warn ("Error", "Please select one user!");
        return;
    }

    ProjectManager::getInstance()->sendPullRequest (projectId, branchId, (juce::uint64) chosen->front()->GetId());
}

bool ProjectTreeViewItem::play()
{
    auto* view = getOwnerView();
    if (view == nullptr)
        return false;

    KVPrelistenEntity* entity = nullptr;
    if (revision.getID() != 0 && revision.getPrelistenURL().isNotEmpty())
        entity = &revision;
    else if (branch.getID() != 0 && branch.getPrelistenURL().isNotEmpty())
        entity = &branch;
    else if (project.getUuid() != 0)
        for (auto& b : project.getBranches())
            if (b.getID() != 0 && b.getName() == "master")
            {
                if (b.getPrelistenURL().isNotEmpty())
                    entity = &b;
                break;
            }

    if (entity == nullptr)
        return false;

    entity->setPlayContext (getIndexInParent(), nullptr, view);
    AudioPlayManager::getInstance()->setStepper (&ProjectTreeStepper::forRow (*this));
    AudioPlayManager::getInstance()->play (*entity);
    return true;
}

bool ProjectTreeViewItem::movedFarEnoughToDrag (const juce::MouseEvent& e)
{
    // The framework counts a press as a click while the pointer stays within 4 pixels; a drag
    // of a folder out of the application starts only well beyond that.
    constexpr int clickWobble = 4, dragDistance = 10;

    if (e.getDistanceFromDragStart() < dragDistance)
        return false;

    if (auto* button = dynamic_cast<juce::Button*> (e.originalComponent))
        return ! button->getLocalBounds().expanded (clickWobble).contains (e.getEventRelativeTo (button).getPosition());

    return true;
}

bool ProjectTreeViewItem::dragRevisionFolderOut (juce::TreeView& tree, int y)
{
    auto* row = dynamic_cast<ProjectTreeViewItem*> (tree.getItemAt (y));
    if (row == nullptr)
        return false;

    const auto revision = row->getRevision();
    const juce::File folder (revision.getDirectory());
    if (revision.getID() <= 0 || revision.getDirectory().isEmpty() || ! folder.exists())
        return false;

    if (auto* root = tree.getRootItem())
        root->treeHasChanged();
    return KVProjectViewHooks::dragFilesOut ({ folder.getFullPathName() }, false);
}
