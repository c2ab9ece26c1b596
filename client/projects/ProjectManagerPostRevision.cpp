// The post of a revision description and what follows the server's answer: the mix-down is put
// into "stems" and named in the description, the description goes to the branch, and the
// server either asks for files (the mix-down first and alone, then at most three at once, the
// registration after the last), refuses the branch (the push moves to the user's own branch,
// once), or has no room left.

#include "client/projects/ProjectManager.h"

#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVUser.h"
#include "client/net/DownloadThread.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/KVFileUploader.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/Web.h"
#include "client/projects/ProjectScanner.h"
#include "platform/KVFolderWalk.h"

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

    /** The mix-down of a revision folder: the last matching audio file in list order, none in
        a pull's staging folder. */
    juce::File findMixdown (const juce::File& folder)
    {
        const auto patterns = RevisionFileList::parsePatterns (mixdownPatterns);

        juce::Array<juce::File> found;
        for (const auto& file : KVFolderWalk::allBelow (folder))
            if (RevisionFileList::matchesAny (file.getFileName(), patterns) && isMixdownAudio (file))
                found.add (file);

        // The same order the file list has, so the choice does not depend on the file system.
        std::sort (found.begin(), found.end(), [&folder] (const juce::File& a, const juce::File& b)
        {
            return a.getRelativePathFrom (folder).toStdString() < b.getRelativePathFrom (folder).toStdString();
        });

        return found.isEmpty() ? juce::File() : found.getLast();
    }

    /** The revision's own part of the description: its program, comment, title and folder name.
        Untitled and uncommented revisions are described as tracked now. */
    juce::DynamicObject::Ptr describeRevision (const GenericProject& revision)
    {
        const auto comment = revision.getComment().isNotEmpty() ? revision.getComment() : trackedAtNow();
        const auto title = revision.getTitle().isNotEmpty() ? revision.getTitle() : trackedAtNow();

        juce::DynamicObject::Ptr description (new juce::DynamicObject());
        description->setProperty ("software_id", revision.getSoftwareID());
        description->setProperty ("comment", comment);
        description->setProperty ("title", title);
        description->setProperty ("file_name", juce::File (revision.getDirectory()).getFileName());
        return description;
    }

    /** The mix-down the push sends: the revision's own when it is an audio file, else the one
        found in a folder that has a "stems" folder; the revision is told the choice. */
    juce::File chooseMixdown (GenericProject& revision, const juce::File& folder, const juce::File& stems)
    {
        auto mixdown = revision.getMixdownFile();
        if (! (mixdown.existsAsFile() && isMixdownAudio (mixdown)))
        {
            mixdown = stems.isDirectory() ? findMixdown (folder) : juce::File();
            revision.setMixdownFile (mixdown);
        }

        return mixdown;
    }

    /** Puts a mix-down that is not in a stems folder yet into the revision's; true when it
        moved (the revision and `mixdown` then name its new place). */
    bool moveMixdownIntoStems (GenericProject& revision, juce::File& mixdown, const juce::File& folder, const juce::File& stems)
    {
        if (! mixdown.existsAsFile() || mixdown.getParentDirectory().getFullPathName().containsIgnoreCase ("stems"))
            return false;

        ProjectScanner::getInstance()->stopScanning();

        // Never over another file of the same name; and a file from outside the project is
        // copied, so the user keeps it where it was.
        const auto target = stems.getChildFile (mixdown.getFileName()).getNonexistentSibling (false);
        const bool moved = mixdown.isAChildOf (folder) ? mixdown.moveFileTo (target) : mixdown.copyFileTo (target);

        if (moved)
        {
            revision.setMixdownFile (target);
            mixdown = target;
        }

        return moved;
    }

    /** The file part of the description: the list, its revision hash, and the mix-down's name,
        type and size when there is one. */
    void describeFiles (juce::DynamicObject& description, const juce::var& files, const juce::File& mixdown)
    {
        description.setProperty ("files", files);
        description.setProperty ("hash", RevisionFileList::revisionHash (files));

        if (mixdown.existsAsFile())
        {
            juce::DynamicObject::Ptr mix (new juce::DynamicObject());
            mix->setProperty ("file_name", mixdown.getFileName());
            mix->setProperty ("mime_type", juce::String (KVFileUploader::get_mime_type (
                                              mixdown.getFileExtension().removeCharacters (".").toStdString())));
            mix->setProperty ("size", mixdown.getSize());
            description.setProperty ("mixdown", juce::var (mix.get()));
        }
    }

    /** Lists with the task an upload of every file the server asked for; the number listed. */
    int queueRequestedFiles (const juce::var& wanted, const juce::var& files, const juce::File& folder, ProjectPushPullTask* task)
    {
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

        return transfers;
    }
}

void ProjectManager::postRevision (GenericProject revision, const juce::var& fileList, ProjectPushPullTask* task, bool retried)
{
    try
    {
        // A cancelled push leaves the folder as it is and sends nothing more.
        if (! doesTaskNeedAbortion (task))
            return;

        const juce::File folder (revision.getDirectory());
        const auto description = describeRevision (revision);

        const auto stems = folder.getChildFile ("stems");
        if (folder.isDirectory())
            stems.createDirectory();

        auto mixdown = chooseMixdown (revision, folder, stems);
        auto files = fileList;

        if (moveMixdownIntoStems (revision, mixdown, folder, stems))
        {
            files = hashDirectoryVar (folder.getFullPathName(), revision.getSoftwareID(), task);

            if (task->failure.isNotEmpty())
            {
                failPush (task, task->failure);
                return;
            }

            // Cancelled while the folder was read again: its list is incomplete.
            if (! doesTaskNeedAbortion (task))
                return;
        }

        describeFiles (*description, files, mixdown);
        const auto text = juce::JSON::toString (juce::var (description.get()), false);

        juce::String reply;
        if (! postDescription (revision, text, reply, task) || ! doesTaskNeedAbortion (task))
            return;

        const auto answer = KVJson::parse (reply);
        const auto error = KVJson::text (answer, "errorDescription").trim();

        if (error.isEmpty())
        {
            uploadRequestedFiles (revision, description, text, answer, files, mixdown, task);
        }
        else if (error == "Forbidden")
        {
            // The list the refused description carried: read after the mix-down moved.
            retryOnOwnBranch (revision, files, task, retried);
        }
        else if (error.contains ("You have no enough space"))
        {
            askAboutFullCloud();
            task->setFailed ("Failed");
            sendActionMessage ("CancelledPush " + task->getAddressText());
        }
        else
        {
            failPush (task, {});
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Error", error);
        }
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

bool ProjectManager::postDescription (const GenericProject& revision, const juce::String& text, juce::String& reply,
                                      ProjectPushPullTask* task)
{
    const auto address = URL_BASE() + "/projects/" + idText (revision.getProjectID()) + "/branches/" + idText (revision.getBranchID());

    try
    {
        Api::set_url (URL_BASE());
        reply = WEB::POST (address, text.toStdString(), Api::username(), Api::password(), 30);
        return true;
    }
    catch (WEB::Exception& e)
    {
        // Nothing was described to the server: registering now could only fail, or worse,
        // register a revision whose files were never sent.
        WEB::Exception::handleException (e);

        if (e.isUnreachable())
        {
            task->setFailedAsUnreachable();
            sendActionMessage ("Failed to push revision");
            return false;
        }

        // The service does not have the project or the branch (any more): a retry cannot help,
        // so the user is told at once.
        if (e.code == 404)
        {
            failPush (task, "the service does not have this project");
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Project not found",
                "The service does not have the project or branch of this folder any more, so the revision was not pushed.");
            return false;
        }

        failPush (task, "the revision could not be sent");
        return false;
    }
}

void ProjectManager::uploadRequestedFiles (const GenericProject& revision, const juce::DynamicObject::Ptr& description,
                                           juce::String text, const juce::var& answer, const juce::var& files,
                                           const juce::File& mixdown, ProjectPushPullTask* task)
{
    const auto mixReply = answer.getProperty ("mixdown", {});
    if (mixReply.isObject())
    {
        // The mix-down goes first and alone.
        const bool uploaded = uploadAndWait (KVJson::utf8 (mixReply, "url"), mixdown, task);
        if (! doesTaskNeedAbortion (task))
            return;

        if (! uploaded)
        {
            failPush (task, "the mix-down could not be uploaded");
            return;
        }

        // The registration names the mix-down by its place in the storage.
        description->setProperty ("mixdown", KVJson::text (mixReply, "src"));
        text = juce::JSON::toString (juce::var (description.get()), false);
    }

    const auto wanted = answer.getProperty ("files_for_upload", {});
    if (! doesTaskNeedAbortion (task))
        return;

    const int transfers = queueRequestedFiles (wanted, files, juce::File (revision.getDirectory()), task);

    task->revisionInfo = text;
    task->setRevision (revision);

    if (transfers == 0)
        registerRevision (revision, text, task);
    else
        task->startPendingTransfers (maxUploadsAtOnce);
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

void ProjectManager::retryOnOwnBranch (GenericProject revision, const juce::var& fileList, ProjectPushPullTask* task, bool retried)
{
    // The user may not write to this branch: the revision goes to the user's own one, once.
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

    if (! doesTaskNeedAbortion (task))
        return;

    if (branchId <= 0)
    {
        failPush (task, "no branch of your own could be made");
        return;
    }

    revision.setBranchID (branchId);
    db->addToAutoPush (revision);
    task->setMessage ("Retrying");
    postRevision (revision, fileList, task, true);
}
