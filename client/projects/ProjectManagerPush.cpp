// The push of a revision: hash the folder, ask whether the server has the revision, post its
// description, upload the mix-down and then the files the server asks for, at most three at
// once. The registration follows the last upload (ProjectManagerRegistration.cpp).

#include "client/projects/ProjectManager.h"

#include "client/comm/KVNotificationCenter.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVUser.h"
#include "client/net/DownloadThread.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/KVFileUploader.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/Web.h"
#include "client/projects/FileSystemWatcher.h"
#include "client/projects/ProjectScanner.h"

namespace
{
    constexpr int maxUploadsAtOnce = 3;

    const char* const mixdownPatterns = "*mixdown*; *Mixdown*; *mix-down* ; *Mix-down*; *mix down*";

    bool isMixdownAudio (const juce::File& file)
    {
        const auto extension = file.getFileExtension().toLowerCase();
        return extension.contains ("wav") || extension.contains ("mp3");
    }

    juce::String trackedAtNow()
    {
        return "Tracked at " + juce::Time::getCurrentTime().toString (true, true, true, false);
    }

    std::string idText (int id) { return std::to_string (id); }

    /** The mix-down of a revision folder: the last matching audio file in list order. */
    juce::File findMixdown (const juce::File& folder)
    {
        const auto patterns = RevisionFileList::parsePatterns (mixdownPatterns);

        juce::Array<juce::File> found;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles,
                                                                juce::File::FollowSymlinks::noCycles))
            if (RevisionFileList::matchesAny (entry.getFile().getFileName(), patterns) && isMixdownAudio (entry.getFile()))
                found.add (entry.getFile());

        // The same order the file list has, so the choice does not depend on the file system.
        std::sort (found.begin(), found.end(), [&folder] (const juce::File& a, const juce::File& b)
        {
            return a.getRelativePathFrom (folder).toStdString() < b.getRelativePathFrom (folder).toStdString();
        });

        return found.isEmpty() ? juce::File() : found.getLast();
    }
}

void ProjectManager::failPush (ProjectPushPullTask* task, const juce::String& reason)
{
    task->setMessage (reason.isEmpty() ? juce::String ("Failed") : "Failed: " + reason);
    sendActionMessage ("Failed to push revision");
}

void ProjectManager::recordExistingRevision (const GenericProject& existing, const juce::String& metadata, bool autoPush)
{
    db->trackRev (existing, metadata, autoPush);
    db->addHistoryTrack (existing);
}

void ProjectManager::scanWorkingCopyOfLocalProject (GenericProject* given, ProjectPushPullTask* task, juce::var fileList)
{
    if (given == nullptr || task == nullptr)
        return;

    addTask (task);
    task->resetProgress();

    // The worker is the only one that writes the revision it was given.
    GenericProject revision (*given);

    if (task->software.GetName().isNotEmpty())
    {
        task->setMessage ("Creating new DT...");

        // A program the server cannot register stops the push; the row keeps its status.
        if (! createNewDT (task->software, task))
            return;

        revision.setSoftwareID ((int) task->software.GetId());
    }

    task->setMessage ("Scanning revision files...");
    task->setRevision (revision);

    if (fileList.size() == 0)
        fileList = hashDirectoryVar (revision.getDirectory(), revision.getSoftwareID(), task);

    if (task->failure.isNotEmpty())
    {
        failPush (task, task->failure);
        return;
    }

    if (! doesTaskNeedAbortion (task))
    {
        failPush (task, {});
        return;
    }

    task->setMessage ("Sending revision info...");
    auto hash = RevisionFileList::revisionHash (fileList);
    const auto existing = checkPathForBeingRevision (revision.getDirectory(), revision.getSoftwareID(), hash);

    if (existing.getID() != 0)
    {
        task->setMessage ("Success");
        recordExistingRevision (existing, task->revisionInfo, task->autoPush);
        task->registered = false;
        FileSystemWatcher::getInstance()->update();
        KVNotificationCenter::displayMessage ("Revision Exists!",
                                              "Such revision exists on server, please, make some changes and try again.", {}, 0);
        sendActionMessage ("Uploaded and registered " + juce::String (task->getTaskNumber()));
        return;
    }

    postRevisionInfo (&revision, fileList, task);
}

void ProjectManager::postRevisionInfo (GenericProject* revision, const juce::var& fileList, ProjectPushPullTask* task)
{
    if (revision != nullptr && task != nullptr)
        postRevision (*revision, fileList, task, false);
}

bool ProjectManager::uploadAndWait (const std::string& address, const juce::File& file, ProjectPushPullTask* task)
{
    DownloadThread upload (address, file.getFullPathName().toStdString(), nullptr, "up", nullptr);
    upload.startThread();

    while (upload.isThreadRunning())
    {
        // A cancelled push does not wait for its mix-down.
        if (juce::Thread::currentThreadShouldExit() || ! doesTaskNeedAbortion (task))
            upload.cancelCurlOperation();

        upload.waitForThreadToExit (50);
    }

    return upload.hasSucceeded();
}

void ProjectManager::postRevision (GenericProject revision, const juce::var& fileList, ProjectPushPullTask* task, bool retried)
{
    try
    {
        const juce::File folder (revision.getDirectory());
        const auto comment = revision.getComment().isNotEmpty() ? revision.getComment() : trackedAtNow();
        const auto title = revision.getTitle().isNotEmpty() ? revision.getTitle() : trackedAtNow();

        juce::DynamicObject::Ptr description (new juce::DynamicObject());
        description->setProperty ("software_id", revision.getSoftwareID());
        description->setProperty ("comment", comment);
        description->setProperty ("title", title);
        description->setProperty ("file_name", folder.getFileName());

        const auto stems = folder.getChildFile ("stems");
        if (folder.isDirectory())
            stems.createDirectory();

        auto mixdown = revision.getMixdownFile();
        if (! (mixdown.existsAsFile() && isMixdownAudio (mixdown)))
        {
            mixdown = stems.isDirectory() ? findMixdown (folder) : juce::File();
            revision.setMixdownFile (mixdown);
        }

        auto files = fileList;

        if (mixdown.existsAsFile() && ! mixdown.getParentDirectory().getFullPathName().containsIgnoreCase ("stems"))
        {
            ProjectScanner::getInstance()->stopScanning();

            // Never over another file of the same name; and a file from outside the project
            // is copied, so the user keeps it where it was.
            const auto target = stems.getChildFile (mixdown.getFileName()).getNonexistentSibling (false);
            const bool moved = mixdown.isAChildOf (folder) ? mixdown.moveFileTo (target) : mixdown.copyFileTo (target);

            if (moved)
            {
                revision.setMixdownFile (target);
                mixdown = target;
                files = hashDirectoryVar (folder.getFullPathName(), revision.getSoftwareID(), task);

                if (task->failure.isNotEmpty())
                {
                    failPush (task, task->failure);
                    return;
                }
            }
        }

        description->setProperty ("files", files);
        description->setProperty ("hash", RevisionFileList::revisionHash (files));

        if (mixdown.existsAsFile())
        {
            juce::DynamicObject::Ptr mix (new juce::DynamicObject());
            mix->setProperty ("file_name", mixdown.getFileName());
            mix->setProperty ("mime_type", juce::String (KVFileUploader::get_mime_type (
                                              mixdown.getFileExtension().removeCharacters (".").toStdString())));
            mix->setProperty ("size", mixdown.getSize());
            description->setProperty ("mixdown", juce::var (mix.get()));
        }

        auto text = juce::JSON::toString (juce::var (description.get()), false);
        const auto address = URL_BASE() + "/projects/" + idText (revision.getProjectID()) + "/branches/" + idText (revision.getBranchID());

        juce::String reply;
        try
        {
            Api::set_url (URL_BASE());
            reply = WEB::POST (address, text.toStdString(), Api::username(), Api::password(), 30);
        }
        catch (WEB::Exception& e)
        {
            // Nothing was described to the server: registering now could only fail, or worse,
            // register a revision whose files were never sent.
            WEB::Exception::handleException (e);
            failPush (task, "the revision could not be sent");
            return;
        }

        const auto answer = juce::JSON::parse (reply);
        const auto error = KVJson::text (answer, "errorDescription").trim();

        if (error.isEmpty())
        {
            const auto mixReply = answer.getProperty ("mixdown", {});
            if (mixReply.isObject())
            {
                // The mix-down goes first and alone.
                if (! uploadAndWait (KVJson::utf8 (mixReply, "url"), mixdown, task))
                {
                    failPush (task, "the mix-down could not be uploaded");
                    return;
                }

                description->setProperty ("mixdown", KVJson::text (mixReply, "src"));
                text = juce::JSON::toString (juce::var (description.get()), false);
            }

            const auto wanted = answer.getProperty ("files_for_upload", {});
            if (! doesTaskNeedAbortion (task))
                return;

            int transfers = 0;
            if (auto* entries = wanted.getArray())
            {
                task->setMessage ("Uploading...");

                for (const auto& entry : *entries)
                {
                    const auto fileEntry = FileWithHashAndFilesJSON (KVJson::text (entry, "hash"), files);

                    // Only files of this revision's own list are ever sent.
                    if (! fileEntry.isObject())
                        continue;

                    const auto local = folder.existsAsFile() ? folder
                                                             : folder.getChildFile (KVJson::text (fileEntry, "relative_path"));
                    if (local != folder && ! local.isAChildOf (folder))
                        continue;

                    task->addPendingTransfer (new DownloadThread (KVJson::utf8 (entry, "url"), local.getFullPathName().toStdString(),
                                                                  task, "up", task));
                    task->addToByteTotal ((double) KVJson::largeInteger (fileEntry, "size"));
                    ++transfers;
                }
            }

            task->revisionInfo = text;
            task->setRevision (revision);

            if (transfers == 0)
                registerRevision (revision, text, task);
            else
                task->startPendingTransfers (maxUploadsAtOnce);

            return;
        }

        if (error == "Forbidden")
        {
            // The user may not write to this branch: the revision goes to the user's own one,
            // once.
            if (retried)
            {
                failPush (task, "Forbidden");
                return;
            }

            task->setMessage ("Creating new branch");
            db->stopAutoPush (revision);

            const auto tracked = db->getRevisionIDByPath (revision.getDirectory());
            if (! tracked.empty())
                db->revisionLost ((int) tracked.front().at ("revision_id"));

            const juce::String branchName = "master_" + juce::String (IUserDataManager::getManager()->GetSelf()->GetUserNik());
            const auto own = getBranchByName (branchName, revision.getProjectID());
            const int branchId = own.getID() > 0 ? own.getID() : createBranch (branchName, revision.getProjectID());

            if (branchId <= 0)
            {
                failPush (task, "no branch of your own could be made");
                return;
            }

            revision.setBranchID (branchId);
            db->addToAutoPush (revision);
            task->setMessage ("Retrying");
            postRevision (revision, fileList, task, true);
            return;
        }

        if (error.contains ("You have no enough space"))
        {
            askAboutStorage ("No more available storage space",
                             "Your cloud is full, in order to upload new files you will need to upgrade or delete some datas.");
            task->setMessage ("Failed");
            sendActionMessage ("CancelledPush " + task->getAddressText());
            return;
        }

        failPush (task, {});
        KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Error", error);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        failPush (task, {});
    }
    catch (...)
    {
    }
}

int ProjectManager::createBranch (const juce::String& name, juce::int64 projectId)
{
    try
    {
        Api::set_url (URL_BASE());
        const auto reply = WEB::POST (URL_BASE() + "/projects/" + std::to_string (projectId) + "/branches",
                                      "name=" + Api::escape (name.toStdString()), Api::username(), Api::password(), 30);

        const int branchId = KVJson::integer (juce::JSON::parse (reply), "branch_id");
        if (branchId > 0)
        {
            KVBranch branch (branchId, name);
            branch.setProjectID (projectId);
            addNewBranchToList (branch);
        }

        return branchId;
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        sendActionMessage ("Failed to push revision");
    }
    catch (...)
    {
    }

    return 0;
}

bool ProjectManager::askAboutStorage (const juce::String& title, const juce::String& text)
{
    const bool upgrade = KVAlertPresenter::get().ask (juce::MessageBoxIconType::WarningIcon, title, text,
                                                      { "Upgrade", "Cancel" }) == 0;
    if (upgrade)
        openWebPage (juce::String (URL_GENERAL()) + "/pricing/");

    return upgrade;
}
