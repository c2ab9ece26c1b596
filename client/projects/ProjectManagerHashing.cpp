// Revision hashing: a folder described as its file list, the revision hash, the question
// whether the server has that revision, and the small last-used lists of the misc folder.

#include "client/projects/ProjectManager.h"

#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVSoftware.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/Web.h"
#include "platform/KVPathNames.h"
#include "platform/KVUtf8.h"

// Returns the first entry whose "hash" equals the given one. With no match, or when fileList is
// not an array, the result is a string of one space, not an object or a void value, so callers
// must test for that.
juce::var FileWithHashAndFilesJSON (juce::String hash, juce::var fileList)
{
    if (auto* entries = fileList.getArray())
        for (const auto& entry : *entries)
            if (KVJson::text (entry, "hash") == hash)
                return entry;

    return juce::var (" ");
}

// Shared by hashDirectoryVar and hashDirectory. A task is optional: without one there is no
// progress text and no way to cancel. With one, cancelling and read errors are reported both in
// the result and through the task.
RevisionFileList::Result ProjectManager::hashFolder (const juce::String& folder, juce::int64 softwareId,
                                                     ProjectPushPullTask* task, RevisionFileList::DeadLinks deadLinks)
{
    if (task != nullptr)
    {
        // A cancelled task reads no file.
        if (! addTask (task))
        {
            RevisionFileList::Result cancelled;
            cancelled.cancelled = true;
            return cancelled;
        }

        task->resetProgress();
    }

    juce::String patterns;
    if (softwareId > 0)
        patterns = KVSoftware::getSoftwareById ((long) softwareId).GetIgnored();
    // These two names are ignored for every software, so they change neither the file list nor the
    // revision hash. The leading semicolon separates them from the patterns of the software, if
    // there are any.
    patterns += ";.DS_Store;prjmetadata.txt";

    const juce::File target (folder);
    // A single file is described on its own; the ignore patterns, the root and the poll below play
    // no part.
    if (target.existsAsFile())
        return RevisionFileList::ofFile (target);

    // The paths are taken from the folder of the revision the task carries (the same folder
    // wherever the push and the pull hash).
    const auto taskFolder = task != nullptr ? task->getRevision().getDirectory() : juce::String();
    // With a task revision at /music/song and a target of /music/song/samples, paths start from
    // /music/song, so a file is listed below "samples" and not by its bare name. Without an
    // absolute task folder the target itself is the root.
    const juce::File root = juce::File::isAbsolutePath (taskFolder) ? juce::File (taskFolder) : target;

    juce::String shown;
    // Returning false stops the walk. The lambda refers to the local variable shown, so it must
    // not outlive this call.
    auto poll = [this, task, &shown] (const juce::String& name)
    {
        if (task == nullptr)
            return true;

        if (! doesTaskNeedAbortion (task) || juce::Thread::currentThreadShouldExit())
            return false;

        // The row follows the files as they are read, a few times a second at most.
        if (name.isNotEmpty() && name != shown)
        {
            shown = name;
            task->setMessage ("Analyzing " + name);
        }

        return true;
    };

    auto result = RevisionFileList::ofFolder (target, root, RevisionFileList::parsePatterns (patterns), poll, 0, deadLinks);

    if (task != nullptr && result.unreadableFile.isNotEmpty())
    {
        // The text is stored in the task as well, because createRemoteProject sees only the file
        // list and reads the failure from here. An unreadable "kick.wav" gives the row "Failed:
        // cannot read kick.wav".
        task->failure = result.nameNotUtf8 ? result.reason : "cannot read " + result.unreadableFile;
        task->setFailed ("Failed: " + task->failure);
    }

    return result;
}

// Drops the cancelled and failed marks of the result. A caller with a task must check
// task->failure and doesTaskNeedAbortion before it uses the list.
juce::var ProjectManager::hashDirectoryVar (const juce::String& folder, juce::int64 softwareId, ProjectPushPullTask* task)
{
    return hashFolder (folder, softwareId, task).files;
}

juce::String ProjectManager::hashDirectory (const juce::String& folder, juce::int64 softwareId, ProjectPushPullTask* task)
{
    const auto result = hashFolder (folder, softwareId, task);

    // A folder that could not be read in full has no revision hash.
    return result.failed() ? juce::String() : RevisionFileList::revisionHash (result.files);
}

// Asks the server by hash alone; the folder and software id only fill in the returned revision. An
// unknown hash and a failed request both give a default GenericProject.
GenericProject ProjectManager::checkPathForBeingRevision (const juce::String& folder, juce::int64 softwareId, juce::String& hash)
{
    juce::String reply;
    try
    {
        Api::set_url (URL_BASE());
        reply = WEB::GET (URL_BASE() + "/projects/checkrevision?hash=" + Api::escape (hash),
                          Api::username(), Api::password(), 30);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }

    const auto parsed = KVJson::parse (reply);
    // The answer may be a list or a single object; of a list only the first element is used.
    const juce::var answer = parsed.isArray() ? parsed[0] : parsed;

    const auto projectId = KVJson::largeInteger (answer, "pr_id");
    if (projectId == 0)
        return {};

    const juce::File location = juce::File::isAbsolutePath (folder) ? juce::File (folder) : juce::File();
    // "ver_id" goes in the place where createRemoteProject passes the branch id.
    return GenericProject (location, (int) projectId, KVJson::integer (answer, "rev_id"), (int) softwareId,
                           KVJson::integer (answer, "ver_id"), hash);
}

GenericProject ProjectManager::checkPathInDB (juce::String& path)
{
    return db->isHistoryTrack (path);
}

// An empty list writes nothing, so the file from an earlier call stays as it was.
void ProjectManager::serializeStringArray (juce::StringArray& texts, const juce::String& fileName)
{
    if (texts.isEmpty() || ! isSinglePathComponent (fileName))
        return;

    juce::Array<juce::var> list;
    for (const auto& text : texts)
        list.add (text);

    const auto file = childOf (juce::File (IUserDataManager::getManager()->GetMiscDirectory()), fileName);
    if (file == juce::File())
        return;

    // juce::FileOutputStream continues at the end of an existing file, so the old one is deleted
    // first; otherwise the new JSON would follow the old text.
    file.deleteFile();
    file.create();

    juce::FileOutputStream out (file, 32768);
    if (! out.openedOk())
        return;

    out << juce::JSON::toString (juce::var (list), false);
    out.flush();
    out.truncate();
}

// Reads back a JSON array of texts. A name with more than one path component, or content that is
// not an array, gives an empty list.
juce::StringArray ProjectManager::getLastUsedPaths (const juce::String& fileName)
{
    juce::StringArray paths;
    if (! isSinglePathComponent (fileName))
        return paths;

    const auto file = childOf (childOf (juce::File (IUserDataManager::getManager()->GetUserDirrectory()), ".misc"), fileName);
    const auto parsed = KVJson::parse (KVUtf8::fileText (file));

    if (auto* entries = parsed.getArray())
        for (const auto& entry : *entries)
            paths.add (entry.toString());

    return paths;
}
