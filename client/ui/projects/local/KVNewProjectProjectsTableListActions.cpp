// What the user does with a row of the scanned project files table: the status menu, opening
// the project file or the folder, the push-to-branch popup and the link to the cloud project.

#include "client/ui/projects/local/KVNewProjectProjectsTableList.h"

#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"
#include "client/net/KVAlertPresenter.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "client/ui/projects/KVProjectViewHooks.h"
#include "client/ui/projects/local/KVNewProjectMainView.h"
#include "client/ui/projects/wizards/KVCreateOrSelectProjectBranchComponent.h"

namespace
{
    void nothingToOpen()
    {
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Error", "Nothing to open");
    }

    /** Watching project folders is one switch for the whole program, off on a new account.
        While it is off a folder set to "Track" or "Backup" is recorded as such, but nothing
        watches it: the person is told what their choice does meanwhile, and where the switch
        is. "Track" never backs changes up by itself (the folder's changes wait until the
        person backs them up); "Backup" would, but only while the switch is on. */
    void tellTrackingIsOff (bool automaticBackup)
    {
        if (FileSystemWatcher::getInstance()->isProjectsWatchingEnabled())
            return;

        const juce::String choice = automaticBackup
            ? "Projects tracking is off, so changes in this folder are not watched and are not backed up as you save them."
            : "Projects tracking is off, so changes in this folder are not watched. With \"Track\" the folder stays "
              "linked to its cloud project, but your changes are not backed up until you back them up: choose "
              "\"Backup\" to have them backed up as you save.";

        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::InfoIcon, "Projects tracking is off",
            choice + " To turn tracking on, choose \"Turn ON projects tracking\" in the File menu (Ctrl+S).");
    }
}

void KVNewProjectProjectsTableList::popMenu (const juce::Point<int>& centre, juce::String fileName, bool skipPopup,
                                             juce::Component* parent, juce::String directory)
{
    if (skipPopup)
        return;

    GenericProject revision;
    revision.setDirectory (directory);

    auto* component = new KVCreateOrSelectProjectBranchComponent (fileName, revision, false, parent);
    component->onCreateProject = [view = juce::Component::SafePointer<juce::Component> (parent), directory] (const juce::String&)
    {
        if (auto* mainView = dynamic_cast<KVNewProjectMainView*> (view.getComponent()))
            mainView->createProject (directory);
    };

    auto& popup = KVPopupDialog::launchAsynchronously (component, {}, nullptr);
    popup.setArrowSize (0.0f);
    popup.setCentrePosition (centre);
}

juce::PopupMenu KVNewProjectProjectsTableList::buildStatusMenu (int row) const
{
    const auto r = getRow (row);
    juce::PopupMenu menu;
    if (r.isTracked)
    {
        menu.addItem (1, "OFF");
        menu.addItem (2, "Track", true, ! r.project.isAutoPush());
        menu.addItem (3, "Backup", true, r.project.isAutoPush());
    }
    else
    {
        menu.addItem (1, "Track");
        menu.addItem (2, "Backup");
    }
    return menu;
}

int KVNewProjectProjectsTableList::findRowAgain (const KVDisplayProject& shown) const
{
    for (int row = 0; displayedProjects != nullptr && row < displayedProjects->size(); ++row)
    {
        const auto now = getRow (row);
        if (now.project.getDirectory() == shown.project.getDirectory())
            return now.isTracked == shown.isTracked ? row : -1;
    }

    return -1;
}

void KVNewProjectProjectsTableList::openStatusMenu (int row)
{
    // While the menu is open a scan may end and rebuild the rows (or the view may go): the
    // choice goes to the same folder, found again by its path, and only while its row still
    // offers the entries the menu showed.
    const auto shown = getRow (row);
    const juce::Component::SafePointer<KVNewProjectProjectsTableList> table (this);
    const int chosen = KVProjectViewHooks::runMenu (buildStatusMenu (row));

    if (table == nullptr || chosen == 0)
        return;

    const int rowNow = table->findRowAgain (shown);
    if (rowNow >= 0)
        table->handleStatusMenuResult (rowNow, chosen);
}

void KVNewProjectProjectsTableList::handleStatusMenuResult (int row, int id)
{
    auto r = getRow (row);
    auto* service = ProjectManager::getInstance();

    if (r.isTracked)
    {
        // A folder tracked as a revision the service's list no longer holds (the service lost
        // it) can be neither pushed nor backed up as that revision: the user is told, and how
        // to make a new cloud project of it instead.
        if ((id == 2 || id == 3) && r.project.getID() == 0)
        {
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Revision not found",
                "The service no longer has the revision this folder is tracked as. Choose \"OFF\", then \"Track\" or "
                "\"Backup\", to push the folder as a new cloud project.");
            return;
        }

        if (id == 3)
            service->backUpRevision (r.project, true);
        else if (id == 2)
            service->backUpRevision (r.project, false);
        else if (id == 1)
            service->untrackRevision (r.project);

        if (id >= 1 && id <= 3)
        {
            updateAll (false);
            updateContent();
        }

        if (id == 2 || id == 3)
            tellTrackingIsOff (id == 3);
    }
    else if (id == 1 || id == 2)
    {
        if (! juce::File (r.project.getDirectory()).exists())
        {
            const juce::Component::SafePointer<KVNewProjectProjectsTableList> table (this);
            const int answer = KVAlertPresenter::get().ask (juce::MessageBoxIconType::WarningIcon, "Files don't found",
                "Your files seems to have moved or have been deleted, should i check to see if i can find them somewhere else?",
                { "OK", "Cancel" });

            // OK looks for the files again; Cancel leaves everything as it was: there is
            // nothing to push. The question is modal: the table may have gone meanwhile.
            if (answer == 0)
                ProjectScanner::getInstance()->triggerScan();
            if (table != nullptr)
                table->repaint();
            return;
        }

        const bool autoPush = id == 2;
        if (r.project.getID() > 0)
            service->backUpHistoryRev (r.project, autoPush);
        else
            service->backUpProjectFile (r.project, autoPush);

        addStatusAnimation (row, 3);
        tellTrackingIsOff (autoPush);
    }

    FileSystemWatcher::getInstance()->update();
    repaint();
    resized();
}

void KVNewProjectProjectsTableList::cellClicked (int row, int columnId, const juce::MouseEvent& e)
{
    doubleClickThread.cancel();

    const auto r = getRow (row);
    const bool skip = r.isTracked || r.project.getID() > 0;

    if (columnId == 1)
    {
        if (! e.mouseWasClicked() || e.getNumberOfClicks() != 1)
            return;

        const auto file = firstProjectFile (r.project);
        doubleClickThread.timeout = juce::MouseEvent::getDoubleClickTimeout();
        doubleClickThread.fileName = file != juce::File() ? file.getFullPathName() : juce::String();
        doubleClickThread.skipPopup = skip;
        doubleClickThread.position = e.getScreenPosition();
        doubleClickThread.parentComponent = getParentComponent();
        doubleClickThread.directory = r.project.getDirectory();
        doubleClickThread.start();
    }
    else if (columnId == 3)
    {
        openStatusMenu (row);
    }
    else if (columnId == 5)
    {
        if (e.mods.isPopupMenu() || e.getNumberOfClicks() != 1)
            return;

        auto* service = ProjectManager::getInstance();
        if (service->getNameOfProjectByID (r.project.getProjectID()).isNotEmpty())
            if (auto* panel = findParentComponentOfClass<KVLaunchWindowTabbedPanelInterface>())
                panel->linkProject ((unsigned long long) r.project.getProjectID());

        const auto file = firstProjectFile (r.project);
        popMenu (getScreenBounds().getCentre(), file != juce::File() ? file.getFullPathName() : juce::String(), skip,
                 getParentComponent(), r.project.getDirectory());
    }
}

void KVNewProjectProjectsTableList::cellDoubleClicked (int row, int columnId, const juce::MouseEvent&)
{
    doubleClickThread.cancel();
    const auto r = getRow (row);

    if (columnId == 1)
    {
        const auto file = firstProjectFile (r.project);
        if (file == juce::File())
        {
            nothingToOpen();
            return;
        }

        if (ProjectManager::getInstance()->getNewestRevIDForSoftware (r.project.getProjectID(), r.project.getBranchID(),
                                                                      r.project.getSoftwareID()) != r.project.getID())
            KVBackUpPaths::getInstance()->add (r.project.getDirectory(), juce::Time::getCurrentTime());

        KVProjectViewHooks::openWithDesktop (file);
    }
    else if (columnId == 2)
    {
        if (r.project.getDirectory().isEmpty())
        {
            nothingToOpen();
            return;
        }
        KVProjectViewHooks::openWithDesktop (juce::File (r.project.getDirectory()));
    }
}
