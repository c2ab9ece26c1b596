/*
 * Maps a project's server object onto the record and looks after its branches and its
 * contributors, which are loaded on demand. Construction from an object sets id and name and
 * leaves the rest to fillResults, which can run again on a later reply without touching those two.
 * Contributors come through one process-wide source that stores them with setContributors; the
 * loaded flag decides whether a request is made.
 */
#include "client/model/records/KorvanthellProject.h"

#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"

#include <atomic>

KorvanthellProject::KorvanthellProject (juce::var& object)
{
    id = KVJson::integer (object, "id");
    // The name falls back to "name" when the title text is empty. The title field has no such
    // fallback, so the two can differ.
    name = KVJson::text (object, "title");
    if (name.isEmpty())
        name = KVJson::text (object, "name");
    roomId = KVJson::largeInteger (object, "room_id");

    fillResults (object);
}

KorvanthellProject::KorvanthellProject (int projectId, juce::String projectName)
    : title (projectName), id (projectId), name (projectName)
{
}

// The id stays 0 until setID is called, and the software id is narrowed from long to int.
KorvanthellProject::KorvanthellProject (const juce::String& projectName, long software)
    : active (1), type (2), title (projectName), softwareId ((int) software), name (projectName)
{
}

KorvanthellProject::~KorvanthellProject()
{
    contributors.clear();
}

void KorvanthellProject::fillResults (juce::var& object)
{
    tempo = KVJson::integer (object, "tempo");
    ownerId = KVJson::largeInteger (object, "user_id");
    openSounds = KVJson::integer (object, "opensounds");
    active = KVJson::integer (object, "active");
    type = KVJson::integer (object, "type");
    closed = KVJson::integer (object, "closed");
    title = KVJson::text (object, "title");
    description = KVJson::text (object, "description");
    videoUrl = KVJson::text (object, "video_url");
    language = KVJson::integer (object, "language");
    key = KVJson::text (object, "key");
    softwareId = KVJson::integer (object, "software");
    thumbnailUrl = KVJson::text (object, "thumbnail");
    roomId = KVJson::largeInteger (object, "room_id");

    // A project's mixdown names its keys "url" and "name" (a branch's "link" and "file_name").
    if (KVJson::present (object, "mixdown"))
    {
        // An object without a mixdown skips this block and keeps the earlier preview address and
        // name, unlike the fields above, which are overwritten each time.
        const auto mixdown = object.getProperty ("mixdown", {});
        prelistenUrl = KVJson::text (mixdown.getProperty ("url", ""));
        prelistenName = KVJson::text (mixdown.getProperty ("name", ""));
    }

    created = KVJson::secondsToTime (KVJson::largeInteger (object, "date_created"));
    changed = KVJson::secondsToTime (KVJson::largeInteger (object, "date_mod"));
    // Only the low 16 bits are kept, so 65537 would be stored as 1.
    rating = (juce::uint16) KVJson::largeInteger (object, "rate");
}

KVUser* KorvanthellProject::getOwner() const
{
    // Looked up by id at each call, so the record holds no pointer to the user.
    return IUserDataManager::getManager()->AccessUserById (ownerId);
}

void KorvanthellProject::addBranch (KVBranch branch)
{
    // With ids 3, 5 and 7, adding another 5 overwrites the second element and keeps the order. An
    // unknown id goes to the end, which may reallocate the vector and invalidate references to its
    // elements.
    for (auto& existing : branches)
    {
        if (existing.getID() == branch.getID())
        {
            existing = branch;
            return;
        }
    }

    branches.push_back (branch);
}

void KorvanthellProject::setContributors (const Contributors& list)
{
    // Set for an empty list too, so a project without contributors counts as loaded.
    contributorsLoaded = true;
    // A caller may hand back the very reference that getContributors returned; the copy is then
    // needless.
    if (&list != &contributors)
        contributors = list;
}

namespace
{
    std::atomic<KorvanthellProject::ContributorsSource*>& contributorsSource()
    {
        // A local static is ready at its first use, whatever the order in which other static
        // objects are initialised.
        static std::atomic<KorvanthellProject::ContributorsSource*> source { nullptr };
        return source;
    }
}

void KorvanthellProject::setContributorsSource (ContributorsSource* source)
{
    contributorsSource().store (source);
}

// With no source installed the current list is returned and the flag stays false, so a later call
// with fetch can still load it.
KorvanthellProject::Contributors& KorvanthellProject::getContributors (bool fetch)
{
    // The service stores the list through setContributors; the loaded flag follows the
    // request's outcome, so a failed request is asked again next time.
    if (fetch && ! contributorsLoaded)
        if (auto* source = contributorsSource().load())
            contributorsLoaded = source->updateProjectContributors (this, false);

    return contributors;
}
