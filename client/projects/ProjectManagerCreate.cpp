// A new cloud project made from a local folder: the project is created on the server, its
// first branch is awaited, and the folder is pushed as the first revision ("Initial commit").

#include "client/projects/ProjectManager.h"

#include "client/comm/KVNotificationCenter.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/KVJson.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/Web.h"

#include <atomic>

namespace
{
    // Both values are atomic because setBranchPollPolicy may change them while createRemoteProject
    // reads them. They start with the defaults of BranchPollPolicy.
    std::atomic<int> branchPollTries { ProjectManager::BranchPollPolicy().maxTries };
    std::atomic<int> branchPollPauseMs { ProjectManager::BranchPollPolicy().pauseMs };

    std::string flag (bool on) { return on ? "1" : "0"; }

    // Builds the url-encoded body for the POST to /projects. Free texts go through Api::escape, so
    // a title such as "A & B" cannot start a new field; numbers and flags need no escaping.
    std::string creationForm (const KorvanthellProject& project, const juce::String& inviteMessage)
    {
        std::string form = "type=" + Api::escape (juce::String (project.type))
                         + "&title_job=" + Api::escape (project.title);

        if (project.description.isNotEmpty())
            form += "&text_job=" + Api::escape (project.description);

        form += "&software=" + std::to_string (project.softwareId)
              + "&tempo=" + std::to_string (project.tempo)
              + "&key=" + Api::escape ("E-sharp")
              + "&active=" + std::to_string (project.active)
              + "&open_sounds=" + std::to_string (project.openSounds)
              + "&commercial=" + flag (project.commercial)
              + "&terms=" + flag (project.terms)
              + "&shared=" + flag (project.shared);

        // Each id repeats the same field name, which makes a list of them: talent ids 3 and 7 give
        // "&talent[][talent_id]=3&talent[][talent_id]=7". An empty list adds no field.
        for (auto id : project.talentIds)
            form += "&talent[][talent_id]=" + std::to_string (id);
        for (auto id : project.styleIds)
            form += "&styles[]=" + std::to_string (id);
        for (auto id : project.invitedUserIds)
            form += "&invited_users[]=" + std::to_string (id);

        if (inviteMessage.isNotEmpty())
            form += "&invite_message=" + Api::escape (inviteMessage);

        form += "&budget[high]=" + std::to_string (project.budgetHigh)
              + "&budget[low]=" + std::to_string (project.budgetLow);

        return form;
    }
}

void ProjectManager::setBranchPollPolicy (BranchPollPolicy policy)
{
    // At least one try is kept, so the branches are asked for at least once; a negative pause
    // counts as none.
    branchPollTries = juce::jmax (1, policy.maxTries);
    branchPollPauseMs = juce::jmax (0, policy.pauseMs);
}

ProjectManager::BranchPollPolicy ProjectManager::getBranchPollPolicy()
{
    return { branchPollTries.load(), branchPollPauseMs.load() };
}

// Runs hash, duplicate check, creation, wait for the branch and first push in that order. The
// exits before the request return 0. Once the server has made the project its id is returned, even
// if the wait or the push then fails or is cancelled. Despite its name, doesTaskNeedAbortion
// returns true while the task may go on.
juce::int64 ProjectManager::createRemoteProject (const KorvanthellProject& project, juce::String inviteMessage,
                                                 const juce::String&, ProjectPushPullTask* task)
{
    if (task == nullptr)
        return 0;

    // Listed from the start, so that a cancel during the creation is seen; a creation
    // cancelled before its work began makes nothing.
    if (! addTask (task))
        return 0;

    const auto folder = task->getFolder();
    juce::var fileList;

    if (folder.isNotEmpty())
    {
        // Set before hashing, because hashFolder takes the root of the file paths from the task's
        // revision.
        task->setRevision (GenericProject (juce::File (folder)));
        fileList = hashDirectoryVar (folder, project.softwareId, task);

        // hashDirectoryVar hands back only the file list, so an unreadable file shows itself only
        // in task->failure. Without this check an incomplete list would be hashed and pushed.
        if (task->failure.isNotEmpty())
        {
            failPush (task, task->failure);
            return 0;
        }

        // A cancelled hashing also returns a list, possibly cut short, and leaves failure empty;
        // it must not reach revisionHash.
        if (! doesTaskNeedAbortion (task))
            return 0;

        auto hash = RevisionFileList::revisionHash (fileList);
        const auto existing = checkPathForBeingRevision (folder, project.softwareId, hash);

        if (! doesTaskNeedAbortion (task))
            return 0;

        // The server already holds this content, so no second project is made: the folder is
        // recorded as a copy of the existing revision, with automatic push if the task asked for
        // it.
        if (existing.getID() > 0)
        {
            db->trackRev (existing, {}, false);
            db->addHistoryTrack (existing);
            if (task->autoPush)
                db->addToAutoPush (existing);

            KVNotificationCenter::displayMessage ("Revision Exists!",
                                                  "Such revision exists on server, please, make some changes and try again.", {}, 0);
            sendActionMessage ("Uploaded and registered " + juce::String (task->getTaskNumber()));
            return 0;
        }
    }

    // For a task without a folder this is the first check since addTask. It is also the last point
    // where a cancel leaves nothing on the server.
    if (! doesTaskNeedAbortion (task))
        return 0;

    juce::String reply;
    try
    {
        Api::set_url (URL_BASE());
        // If this throws a WEB::Exception, reply stays empty, no success is read from it and the
        // code goes on to the error part at the end.
        reply = WEB::POST (URL_BASE() + "/projects", creationForm (project, inviteMessage), Api::username(), Api::password(), 30);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }

    // Cancelled while the server was asked: the task is gone from the list and its row too.
    if (! doesTaskNeedAbortion (task))
        return 0;

    const auto answer = KVJson::parse (reply);
    const auto projectId = KVJson::largeInteger (answer, "id");

    if (KVJson::truth (answer, "success") && projectId > 0)
    {
        task->setMessage ("Project created!");
        task->remoteProject.setID (projectId);

        // The server makes the first branch with the project, not always at once: it is asked
        // for again after a pause, a bounded number of times.
        const auto policy = getBranchPollPolicy();
        // The first try has no pause before it: with maxTries 3 the server is asked at most three
        // times, with two pauses between.
        for (int tries = 0; task->remoteProject.getBranches().empty() && tries < policy.maxTries; ++tries)
        {
            // The pause is slept in slices of at most 20 ms so that a cancel or a thread stop is
            // noticed quickly. A pause of 50 ms becomes 20, 20 and 10.
            for (int waited = 0; tries > 0 && waited < policy.pauseMs; waited += 20)
            {
                if (juce::Thread::currentThreadShouldExit() || ! doesTaskNeedAbortion (task))
                    return projectId;
                juce::Thread::sleep (juce::jmin (20, policy.pauseMs - waited));
            }

            if (! doesTaskNeedAbortion (task))
                return projectId;

            getProjectBranches (task->remoteProject);
        }

        if (! doesTaskNeedAbortion (task))
            return projectId;

        // Listed before the branch is checked, since the project exists on the server even when
        // its branch does not yet.
        addNewProjectToList (task->remoteProject);

        if (task->remoteProject.getBranches().empty())
        {
            failPush (task, "the new project has no branch yet");
            return projectId;
        }

        // The revision id is 0 because nothing has been pushed yet, and the hash is left empty. A
        // folder that is not an absolute path becomes an empty juce::File.
        GenericProject first (juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File(), (int) projectId, 0,
                              project.softwareId, task->remoteProject.getBranches().front().getID(), {});

        if (juce::File::isAbsolutePath (task->audioPreview))
            first.setMixdownFile (juce::File (task->audioPreview));

        first.setTitle ("Initial commit");
        first.setComment ("First revision in project");
        // Replaces the revision set before hashing, which knew only the folder, with one that
        // carries the project and branch ids.
        task->setRevision (first);

        scanWorkingCopyOfLocalProject (&first, task, fileList);
        return projectId;
    }

    auto error = KVJson::text (answer, "errorDescription").trim();
    if (error.isEmpty())
        error = KVJson::text (answer, "error").trim();

    // The question is asked only for this error text. "Cancel" marks the row as failed and ends
    // here; "Upgrade" opens the pricing page and goes on to the cancel message below.
    if (error.contains ("You have no enough space")
        && ! askAboutFullCloud())
    {
        // The row stays until the user closes it.
        task->setFailed ("Failed");
        return 0;
    }

    sendActionMessage ("CancelledPush " + task->getAddressText());
    return projectId;
}
