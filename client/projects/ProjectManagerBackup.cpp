// Cloud backup of local project folders: the automatic push of a changed tracked folder, new
// cloud projects for folders and files found on disk, the three tracking states of the
// scanned-projects table ("OFF", "Track", "Backup") and the full-backup switches.

#include "client/projects/ProjectManager.h"

#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVSoftware.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/ProjectScanner.h"
#include "client/projects/RevisionFileList.h"
#include "platform/KVFolderWalk.h"

#include <algorithm>

namespace
{
    /** Starts the creation of a cloud project from a folder or file; the task ends itself. */
    void startCreation (const KorvanthellProject& project, const juce::String& folder, bool autoPush)
    {
        KVSoftware none;
        new ProjectPushPullTask (project, {}, {}, folder, none, autoPush);
    }
}

void ProjectManager::autoPushRevisionAtPath (const juce::String& folder)
{
    const auto rows = db->getRevisionIDByPath (folder);
    if (rows.empty())
        return;

    const int revisionId = DBStatement::integerOf (rows.front(), "revision_id");
    const int branchId = DBStatement::integerOf (rows.front(), "branch_id");

    // One automatic push per folder waits or runs at a time: later changes are in the folder
    // when it is hashed.
    {
        std::lock_guard<std::mutex> guard (tasksLock);
        for (const auto& started : autoPushTasks)
            if (started.second == folder)
                return;
    }

    GenericProject found;
    bool foundIt = false;
    for (const auto& project : accessProjectList())
    {
        for (const auto& branch : project.getBranches())
        {
            if (branch.getID() != branchId)
                continue;

            for (const auto& revision : branch.getRevisions())
            {
                if (revision.getID() == revisionId)
                {
                    found = revision;
                    foundIt = true;
                    break;
                }
            }

            if (foundIt)
                break;
        }

        if (foundIt)
            break;
    }

    // Not in the loaded list (or no list yet): nothing is pushed.
    if (! foundIt)
        return;

    found.setTitle ("Backup " + backupTimeText (juce::Time::getCurrentTime()));
    found.setComment ("Backup " + backupTimeText (juce::Time::getCurrentTime()));
    found.setDirectory (folder);

    KVSoftware none;
    auto* task = ProjectPushPullTask::RunProjectPushPullTask (found, false, none);

    std::lock_guard<std::mutex> guard (tasksLock);
    autoPushTasks[task] = folder;
}

void ProjectManager::backUpProjectFile (const juce::String& path, bool autoPush)
{
    if (! db->isFreePath (path))
        return;

    const juce::File file (path);
    const auto name = file.getFileNameWithoutExtension();

    KorvanthellProject project (name, (long) KVSoftware::getIdByWildCard ("*" + file.getFileExtension()));
    project.description = "Backup project " + name;

    startCreation (project, path, autoPush);
}

void ProjectManager::backUpProjectFile (GenericProject& revision, bool autoPush)
{
    const auto folder = revision.getDirectory();
    if (! db->isFreePath (folder))
        return;

    const auto patterns = KVSoftware::getSoftwareById (revision.getSoftwareID()).GetPatterns();
    const auto mainPattern = patterns.upToFirstOccurrenceOf (";", false, false).trim();

    juce::String name;
    if (mainPattern.isNotEmpty())
    {
        // The first match in a sorted walk, so the same folder always gets the same name; a
        // pull's staging folder holds none of the folder's own files (the walk passes over it).
        juce::Array<juce::File> matches;
        for (const auto& entry : KVFolderWalk::allBelow (juce::File (folder), juce::File::findFilesAndDirectories))
            if (RevisionFileList::matchesAny (entry.getFileName(), { mainPattern }))
                matches.add (entry);

        std::sort (matches.begin(), matches.end(),
                   [] (const juce::File& a, const juce::File& b) { return a.getFullPathName() < b.getFullPathName(); });
        if (! matches.isEmpty())
            name = matches.getFirst().getFileNameWithoutExtension();
    }

    KorvanthellProject project (name, (long) revision.getSoftwareID());
    project.description = "Backup project " + juce::File (folder).getFileName();

    startCreation (project, folder, autoPush);
}

void ProjectManager::backUpHistoryRev (GenericProject& revision, bool autoPush)
{
    KVSoftware none;
    ProjectPushPullTask::RunProjectPushPullTask (revision, autoPush, none);
}

bool ProjectManager::backUpRevision (GenericProject& revision, bool on)
{
    if (on)
        db->addToAutoPush (revision);
    else
        db->stopAutoPush (revision);

    revision.setAutoPush (on);
    return on;
}

bool ProjectManager::isFullBackUp()
{
    return db->isFullBackUp();
}

bool ProjectManager::isFullBackUpNew()
{
    return db->isFullBackUpNew();
}

bool ProjectManager::setFullBackUp (bool full, bool newOnly)
{
    if (! db->setFullBackUp (full, newOnly))
        return false;

    std::vector<ProjectScanner::Finding> folders;
    if (full && ! newOnly)
        folders = ProjectScanner::getInstance()->getPrevResults();
    else if (newOnly)
        folders = ProjectScanner::getInstance()->getNotifResults();

    for (const auto& found : folders)
    {
        GenericProject revision (juce::File (found.second));
        revision.setSoftwareID (found.first);
        backUpProjectFile (revision, true);
    }

    FileSystemWatcher::getInstance()->update();
    return true;
}

void ProjectManager::untrackRevision (GenericProject& revision)
{
    db->untrackPath (revision.getDirectory());
    sendActionMessage ("RevisionUntracked");
}

void ProjectManager::deleteHistoryRev (GenericProject& revision)
{
    db->deleteHistory (revision.getDirectory());
}
