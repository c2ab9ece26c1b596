// The pull of a revision into a folder: compare the folder with the revision's file list by
// content, gather what the folder lacks in a staging folder beside it (copies of what the folder
// has under other paths, downloads of the rest, at most seven at once), and only once all of it
// arrived and matched its hash set aside what the revision does not hold and move the new files
// into place; the task then records the revision (ProjectPushPullTaskTransfers.cpp). A pull that
// fails or is cancelled on the way leaves the folder as it was.

#include "client/projects/ProjectManager.h"

#include "client/comm/KVNotificationCenter.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/net/DownloadThread.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/MessageThreadCall.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/Web.h"
#include "client/projects/PullPlan.h"
#include "client/projects/PullStaging.h"

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace
{
    constexpr int maxDownloadsAtOnce = 7;

    std::atomic<int> projectListWaitMs { 30000 };

    bool stopAsked (ProjectPushPullTask* task)
    {
        return task->aborted || juce::Thread::currentThreadShouldExit();
    }

    /** Waits on the worker, which a cancelled task wakes. */
    void pause (int milliseconds)
    {
        if (auto* thread = juce::Thread::getCurrentThread())
            thread->wait (milliseconds);
        else
            juce::Thread::sleep (milliseconds);
    }

    /** The reply of a revision request; empty when the request failed, and `unreachable` set
        when it failed because the service could not be reached. */
    juce::String requestRevision (const GenericProject& revision, const char* suffix, bool& unreachable)
    {
        unreachable = false;
        try
        {
            Api::set_url (URL_BASE());
            return WEB::GET (URL_BASE() + "/projects/" + std::to_string ((juce::int64) revision.getProjectID()) + "/branches/"
                                 + std::to_string ((juce::int64) revision.getBranchID()) + "/"
                                 + std::to_string ((juce::int64) revision.getID()) + suffix,
                             Api::username(), Api::password(), 30, WEB::listReplyBytes);
        }
        catch (WEB::Exception& e)
        {
            WEB::Exception::handleException (e);
            unreachable = e.isUnreachable();
        }
        catch (...)
        {
        }

        return {};
    }

    /** The server's error text of a reply that did not succeed. */
    juce::String pullErrorOf (const juce::var& reply)
    {
        const auto error = KVJson::text (reply, "error").trim();
        return error.isEmpty() ? juce::String ("Server returned an error") : error;
    }

    bool succeeded (const juce::String& replyText)
    {
        return replyText.contains ("success") && replyText.contains ("true");
    }

    /** Whether the pull can write into the folder: it is made when missing, and a file is
        made in it and removed again. The permission bits alone do not tell (/proc refuses new
        files even to root, a read-only mount to everybody). */
    bool takesNewFiles (const juce::File& folder)
    {
        if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
            return false;

        const auto probe = folder.getChildFile (".korvanthell-write-check-" + juce::Uuid().toString());
        const int fd = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close (fd);
        ::unlink (probe.getFullPathName().toRawUTF8());
        return true;
    }

    /** Ends the task as failed, at once and saying so, when the folder cannot be written. */
    bool refusedAsUnwritable (const juce::String& folder, ProjectPushPullTask* task)
    {
        if (! juce::File::isAbsolutePath (folder) || takesNewFiles (juce::File (folder)))
            return false;

        task->setFailed ("Failed: cannot write into " + folder);
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Pull failed",
                                             "The revision cannot be pulled: the folder " + folder + " cannot be written.");
        return true;
    }

    /** Hands the downloads to the task; the caller starts the first ones. */
    void queueDownloads (const std::vector<PullPlan::Download>& downloads, ProjectPushPullTask* task)
    {
        for (const auto& download : downloads)
        {
            download.destination.getParentDirectory().createDirectory();
            task->addToByteTotal ((double) download.size);

            auto* transfer = new DownloadThread (download.url, download.destination.getFullPathName().toStdString(), task,
                                                 "down", task);
            // A staged file has a plain number for its name: the row names the file pulled.
            transfer->setShownName (download.path);
            DownloadThread::Expectation expected;
            expected.size = download.size;
            expected.sha256 = download.hash;
            expected.carries = DownloadThread::Carries::revisionFile;
            transfer->setExpectation (expected);
            task->addPendingTransfer (transfer);
        }
    }
}

void ProjectManager::setProjectListWaitMs (int milliseconds)
{
    projectListWaitMs = juce::jmax (0, milliseconds);
}

juce::File ProjectManager::getPullBackupRoot()
{
    return juce::File (IUserDataManager::getManager()->GetMiscDirectory()).getChildFile ("Pull backups");
}

void ProjectManager::removeLeftPullStaging()
{
    // Any pull that is running holds its staging folder, which stays.
    DBWrapper database (userDatabaseConnection());
    for (const auto& folder : database.getAutoPush (true))
        if (juce::File::isAbsolutePath (folder))
            PullStaging::removeLeftovers (juce::File (folder));

    // A first pull's folder is tracked only once the pull succeeded: only its record leads to
    // what a killed one left.
    PullStaging::removeRecorded();
}

juce::String ProjectManager::backupTimeText (juce::Time time)
{
    static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const int hour = time.getHours() % 12 == 0 ? 12 : time.getHours() % 12;

    return juce::String (time.getDayOfMonth()) + " " + months[time.getMonth()] + " " + juce::String (time.getYear()) + " "
         + juce::String (hour) + ":" + juce::String (time.getMinutes()).paddedLeft ('0', 2) + ":"
         + juce::String (time.getSeconds()).paddedLeft ('0', 2) + (time.getHours() < 12 ? "am" : "pm");
}

//==============================================================================
void ProjectManager::pullRevision (GenericProject& revision, juce::String& targetFolder, ProjectPushPullTask* task,
                                   bool intoExistingCopy, bool stems)
{
    if (task == nullptr)
        return;

    // The project list is only needed for the backup push of a local copy; a user without
    // projects of his own still pulls after a while.
    for (int waited = 0; accessProjectList().empty() && waited < projectListWaitMs.load(); waited += 200)
    {
        pause (200);
        if (stopAsked (task))
            return;
    }

    if (stems)
    {
        if (refusedAsUnwritable (targetFolder, task))
            return;
        pullStems (revision, targetFolder, task);
        return;
    }

    if (isBeingPulledToDir (targetFolder))
    {
        task->setFailed ("Is being pulled");
        return;
    }

    task->setMessage ("Determining files for download...");
    if (! addTask (task))
        return;
    task->resetProgress();
    task->setFolder (targetFolder);

    if (! db->getHashAndPath (revision).empty())
    {
        task->setMessage ("RevisionExists");
        KVNotificationCenter::displayMessage ("Revision exists", "This revision already exists locally", {}, 0);
        sendActionMessage ("CancelledPull " + task->getAddressText());
        return;
    }

    const auto history = db->isHistoryTrack (revision.getID(), revision.getSoftwareID());
    const auto trackedFolder = db->getExistingPathForRevision (revision);

    bool unreachable = false;
    const auto replyText = requestRevision (revision, "", unreachable);
    if (unreachable)
    {
        // Nothing of the folder has been looked at, and nobody is asked about it.
        task->setFailedAsUnreachable();
        return;
    }

    const auto reply = KVJson::parse (replyText);
    const auto serverRevision = reply.getProperty ("revision", {});

    if (trackedFolder.isNotEmpty() || history.getID() > 0)
    {
        const auto asked = targetFolder;
        if (! settleLocalCopy (history, trackedFolder, targetFolder, intoExistingCopy, task))
            return;

        if (targetFolder != asked && isBeingPulledToDir (targetFolder))
        {
            task->setFailed ("Is being pulled");
            return;
        }
    }

    if (stopAsked (task) || ! doesTaskNeedAbortion (task))
        return;

    const juce::File target (targetFolder);
    task->setRevision (GenericProject (target));
    task->setFolder (targetFolder);

    if (refusedAsUnwritable (targetFolder, task))
        return;

    // What a killed pull of this folder left goes first: partial downloads beside the folder,
    // and files inside it that the hashing would otherwise take for the person's.
    PullStaging::removeLeftovers (target);

    // A link that leads nowhere has nothing to compare; where the revision has a file, the
    // commit sets it aside like any file in the way.
    const auto localFiles = hashFolder (targetFolder, revision.getSoftwareID(), task, RevisionFileList::DeadLinks::passOver).files;
    if (stopAsked (task) || ! doesTaskNeedAbortion (task))
        return;

    if (task->failure.isNotEmpty())
    {
        task->setFailed ("Failed: " + task->failure);
        return;
    }

    const auto serverHash = serverRevision.getProperty ("hash", juce::String()).toString();
    if (serverHash.isNotEmpty() && RevisionFileList::revisionHash (localFiles) == serverHash)
    {
        task->pulledRevision = juce::JSON::toString (serverRevision);
        sendActionMessage ("TaskFinished" + juce::String (task->getTaskNumber()));
        return;
    }

    task->setMessage ("Check files...");

    if (! succeeded (replyText))
    {
        task->setFailed ("Failed: " + pullErrorOf (reply));
        return;
    }

    const auto serverList = PullPlan::checkServerList (target, serverRevision.getProperty ("files", {}));
    if (serverList.problem.isNotEmpty())
    {
        // Nothing of the folder has been touched.
        task->setFailed ("Failed: " + serverList.problem);
        return;
    }

    // An empty list never clears a folder.
    if (serverList.entries.isEmpty())
    {
        task->setMessage ("Nothing to download");
        return;
    }

    task->setMessage ("Getting file URLs");

    // The watcher must not push the folder while the pull holds it; it is watched again as
    // soon as the task ends, whatever the outcome.
    task->stopWatching (targetFolder);

    // The files arrive in the staging folder; the folder itself changes only when all of them
    // are there. The task owns the staging folder from here on and removes it when it goes.
    auto plan = std::make_shared<PullPlan> (PullPlan::prepare (target, localFiles, serverList,
                                                               PullStaging::make (target), getPullBackupRoot()));
    task->setStagedPull (plan);

    if (plan->failure.isNotEmpty())
    {
        plan->discard();
        task->setFailed ("Failed: " + plan->failure);
        return;
    }

    if (stopAsked (task) || ! doesTaskNeedAbortion (task))
    {
        plan->discard();
        return;
    }

    queueDownloads (plan->downloads, task);

    task->pulledRevision = juce::JSON::toString (serverRevision);

    target.getParentDirectory().getChildFile ("stems").createDirectory();

    if (task->getNumPendingTransfers() == 0)
        sendActionMessage ("TaskFinished" + juce::String (task->getTaskNumber()));
    else
        task->startPendingTransfers (maxDownloadsAtOnce);
}

bool ProjectManager::settleLocalCopy (const GenericProject& history, const juce::String& trackedFolder,
                                      juce::String& targetFolder, bool intoExistingCopy, ProjectPushPullTask* task)
{
    const int answer = KVAlertPresenter::get().ask (
        juce::MessageBoxIconType::WarningIcon, "Warning !",
        "Be careful, if you continue and pull this revision, your latest local changes might get lost!",
        { "Continue anyway", "_Push local changes", "Cancel" });

    if (answer == 0)
    {
        if (intoExistingCopy)
        {
            if (trackedFolder.isNotEmpty())
                targetFolder = trackedFolder;
            else if (history.getID() > 0)
                targetFolder = history.getDirectory();
        }
        return true;
    }

    if (answer != 1)
    {
        sendActionMessage ("CancelledPull " + task->getAddressText());
        return false;
    }

    GenericProject backup;
    if (history.getID() > 0)
    {
        backup = history;
    }
    else
    {
        const auto rows = db->getRevisionIDByPath (trackedFolder);
        if (rows.empty())
        {
            sendActionMessage ("CancelledPull " + task->getAddressText());
            return false;
        }

        backup = getRevisionByIdAndBranchID (DBStatement::integerOf (rows.front(), "revision_id"),
                                             DBStatement::integerOf (rows.front(), "branch_id"), 0);
        backup.setDirectory (trackedFolder);
    }

    backup.setTitle ("Backup before pull");
    backup.setComment ("Backup before pull " + backupTimeText (juce::Time::getCurrentTime()));

    // Made on the message thread, in the same step as the pull starts waiting for it: the
    // push cannot end before this pull waits for it. A pull told to stop meanwhile makes none.
    const bool backupStarted = MessageThreadCall::runAndWait ([task, &backup]
    {
        KVSoftware none;
        task->waitForPush (ProjectPushPullTask::RunProjectPushPullTask (backup, false, none));
    });
    if (! backupStarted)
        return false;

    task->setMessage ("Waiting for push of existing revision");

    // The service clears the wait when the push ends (abortTask).
    while (task->pushToWaitFor.load() != nullptr)
    {
        if (stopAsked (task))
            return false;
        pause (100);
    }

    if (stopAsked (task))
    {
        sendActionMessage ("CancelledPull " + task->getAddressText());
        return false;
    }

    if (task->waitedPushRegistered)
    {
        task->setMessage ("Resuming...");
        sendActionMessage ("RevisionJustPulled");
    }

    return true;
}

void ProjectManager::pullStems (const GenericProject& revision, const juce::String& folder, ProjectPushPullTask* task)
{
    // Listed while it works, so that no push hashes the folder while stems are written.
    task->setFolder (folder);
    if (! addTask (task))
        return;

    bool unreachable = false;
    const auto replyText = requestRevision (revision, "?stems=1", unreachable);
    if (unreachable)
    {
        task->setFailedAsUnreachable();
        return;
    }

    const auto reply = KVJson::parse (replyText);
    const auto serverRevision = reply.getProperty ("revision", {});
    task->setMessage ("Getting file URLs");

    if (! succeeded (replyText))
    {
        KVNotificationCenter::displayMessage ("Cancelled!", pullErrorOf (reply), {}, 0);
        task->setFailed ("Failed: " + pullErrorOf (reply));
        return;
    }

    const juce::File target (folder);
    const auto serverList = PullPlan::checkServerList (target, serverRevision.getProperty ("files", {}));
    if (serverList.problem.isNotEmpty())
    {
        KVNotificationCenter::displayMessage ("Cancelled!", serverList.problem, {}, 0);
        task->setFailed ("Failed: " + serverList.problem);
        return;
    }

    if (serverList.entries.isEmpty())
    {
        KVNotificationCenter::displayMessage ("Cancelled!", "Nothing to download", {}, 0);
        sendActionMessage ("PullExistLocal " + task->getAddressText());
        return;
    }

    task->stopWatching (folder);

    // Stems are fetched as they are, without comparing: a folder of their own, no revision.
    queueDownloads (PullPlan::downloadsInto (target, serverList), task);
    task->pulledRevision = juce::JSON::toString (serverRevision);

    if (task->getNumPendingTransfers() == 0)
        sendActionMessage ("PullExistLocal " + task->getAddressText());
    else
        task->startPendingTransfers (maxDownloadsAtOnce);
}

juce::StringArray ProjectManager::getRevisionFiles (juce::int64 projectId, juce::int64 branchId, juce::int64 revisionId,
                                                    juce::int64& softwareId)
{
    const auto replyText = WEB::GET (URL_BASE() + "/projects/" + std::to_string (projectId) + "/branches/"
                                         + std::to_string (branchId) + "/" + std::to_string (revisionId),
                                     Api::username(), Api::password(), 30, WEB::listReplyBytes);

    const auto reply = KVJson::parse (replyText);
    if (! KVJson::truth (reply, "success"))
        return {};

    const auto revision = reply.getProperty ("revision", {});
    softwareId = KVJson::largeInteger (revision, "software_id");

    juce::StringArray paths;
    if (const auto* files = KVJson::elements (revision.getProperty ("files", {})))
        for (const auto& file : *files)
            paths.add (KVJson::text (file, "path"));
    return paths;
}
