/*
 * Plays a project server with memory: the constructor registers handlers on the service, and the
 * setters and getters change or read the same State from the test's side. Handlers hold that State
 * by shared pointer, so it outlives this object while the routes stand. A revision POST lists the
 * content it wants, storage PUTs fill the set of stored hashes, and the registration PUT checks
 * the files against that set and makes the revision known to checkrevision. Creating a project
 * leads in the same way to the branch list, where its first branch turns up after a set number of
 * asks.
 */
#include "support/client/FakeProjects.h"

#include "common/json/KVSafeJson.h"

#include <juce_cryptography/juce_cryptography.h>

#include <thread>

// Everything the handlers and the test share. Handlers run on the server's threads, so each access
// goes through the lock.
struct FakeProjects::State
{
    // Filled by brace lists in this order: project, revision, branch. All three have one type, so
    // a swapped pair would still compile.
    struct Known { long long projectId, revisionId, branchId; };

    mutable std::mutex lock;
    std::map<std::string, Known> revisions;
    // Id and name of each branch under its project, in the order they were added, which is the
    // order the list reply keeps.
    std::map<long long, std::vector<std::pair<long long, std::string>>> branches;
    std::map<long long, std::string> postErrors;
    // While one of these is empty, the handler works out its own reply.
    std::string registrationReply, creationReply;
    int firstBranchAfter = 0;
    // Projects created through POST whose first branch has not been shown yet.
    std::set<long long> awaitingFirstBranch;
    // Branch list requests per project, compared with firstBranchAfter.
    std::map<long long, int> branchAsks;

    std::set<std::string> failingHashes;
    bool mixdownFails = false;
    int uploadDelayMs = 0;

    std::string projectList = "[]", newProjects = "[]", openSource = "[]";
    std::string rateReply = R"({"success": true, "error": ""})";
    std::map<long long, std::string> details;
    std::map<long long, std::string> contributors;

    std::vector<Post> posts;
    std::vector<Registration> registrations;
    std::vector<std::string> creationForms;

    std::vector<std::string> uploadsStarted;
    int uploadsRunning = 0, maxUploads = 0;
    bool mixdownStarted = false, mixdownEnded = false, fileBeforeMixdownEnded = false;
    // Hashes whose content counts as present, either because matching bytes arrived or because the
    // test said so.
    std::set<std::string> stored;

    // The next id to hand out for each kind; the first created project gets 300, the next 301.
    long long nextRevision = 1000, nextBranch = 500, nextProject = 300, nextSoftware = 70;
};

namespace
{
    std::string sha (const std::string& bytes)
    {
        return juce::SHA256 (bytes.data(), bytes.size()).toHexString().toStdString();
    }


    // Writes the value as JSON on a single line.
    std::string text (const juce::var& value)
    {
        return juce::JSON::toString (value, true).toStdString();
    }
}

FakeProjects::FakeProjects (FakeService& service) : state (std::make_shared<State>())
{
    auto s = state;
    auto* svc = &service;

    // The reply changes its shape: an unknown hash gives a bare object, a known one an array
    // holding one object.
    service.on ("GET", "/api/projects/checkrevision", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->revisions.find (request.queryValue ("hash"));
        if (found == s->revisions.end())
            return FakeReply::json (R"({"pr_id": 0})");

        return FakeReply::json ("[{\"pr_id\": " + std::to_string (found->second.projectId)
                                + ", \"rev_id\": " + std::to_string (found->second.revisionId)
                                + ", \"ver_id\": " + std::to_string (found->second.branchId) + "}]");
    });

    service.on ("POST", R"(/api/projects/(\d+)/branches/(\d+))", [s, svc] (const FakeRequest& request)
    {
        Post post;
        post.projectId = std::stoll (request.pathMatches.at (0));
        post.branchId = std::stoll (request.pathMatches.at (1));
        post.description = KVSafeJson::parseBytes (request.body.data(), request.body.size());
        post.body = request.body;

        std::lock_guard<std::mutex> guard (s->lock);
        // Recorded before the scripted error is looked up, so refused posts show in posts() too.
        s->posts.push_back (post);

        const auto error = s->postErrors.find (post.branchId);
        if (error != s->postErrors.end())
        {
            // The juce::var built from this pointer takes shared ownership of the object, so
            // nothing here deletes it.
            auto* refusal = new juce::DynamicObject();
            refusal->setProperty ("errorDescription", juce::String (error->second));
            return FakeReply::json (text (juce::var (refusal)));
        }

        auto* reply = new juce::DynamicObject();
        reply->setProperty ("errorDescription", "");

        // The mix-down is asked for whenever the description holds one, with no look at earlier
        // uploads. Its name is escaped for the URL, while "src" carries it as given.
        const auto mixdown = post.description.getProperty ("mixdown", {});
        if (mixdown.isObject())
        {
            const auto name = mixdown.getProperty ("file_name", "").toString();
            auto* mix = new juce::DynamicObject();
            mix->setProperty ("src", "stored-" + name);
            mix->setProperty ("url", juce::String (svc->storageUrl ("mixdown/" + juce::URL::addEscapeChars (name, false).toStdString())));
            reply->setProperty ("mixdown", juce::var (mix));
        }

        // Each missing hash is asked for once. With files A, B, A and B already stored, the reply
        // lists A alone; with no "files" array the list is empty but still sent.
        juce::Array<juce::var> wanted;
        std::set<std::string> asked;
        if (auto* files = post.description.getProperty ("files", {}).getArray())
        {
            for (const auto& file : *files)
            {
                const auto hash = file.getProperty ("hash", "").toString().toStdString();
                if (s->stored.count (hash) > 0 || ! asked.insert (hash).second)
                    continue;

                auto* entry = new juce::DynamicObject();
                entry->setProperty ("url", juce::String (svc->storageUrl ("files/" + hash)));
                entry->setProperty ("hash", juce::String (hash));
                wanted.add (juce::var (entry));
            }
        }

        reply->setProperty ("files_for_upload", wanted);
        return FakeReply::json (text (juce::var (reply)));
    });

    service.on ("PUT", R"(/api/projects/(\d+)/branches/(\d+))", [s] (const FakeRequest& request)
    {
        Registration registration;
        registration.projectId = std::stoll (request.pathMatches.at (0));
        registration.branchId = std::stoll (request.pathMatches.at (1));
        registration.description = KVSafeJson::parseBytes (request.body.data(), request.body.size());

        std::lock_guard<std::mutex> guard (s->lock);

        // Judged at the moment the registration arrives, so an upload that ends later does not
        // change it. It is only recorded: the reply does not depend on it. A description without
        // files counts as complete.
        registration.allFilesStored = true;
        if (auto* files = registration.description.getProperty ("files", {}).getArray())
            for (const auto& file : *files)
                if (s->stored.count (file.getProperty ("hash", "").toString().toStdString()) == 0)
                    registration.allFilesStored = false;

        s->registrations.push_back (registration);

        // A scripted reply ends the request here, so the revision stays unknown to checkrevision
        // and a repeat is not taken for a duplicate.
        if (! s->registrationReply.empty())
            return FakeReply::json (s->registrationReply);

        const auto hash = registration.description.getProperty ("hash", "").toString().toStdString();
        if (s->revisions.count (hash) > 0)
            return FakeReply::json (duplicateReply (hash));

        // From here on the hash is known: checkrevision finds it and a second registration gets
        // the duplicate reply.
        const auto id = s->nextRevision++;
        s->revisions[hash] = { registration.projectId, id, registration.branchId };
        return FakeReply::json ("{\"success\": true, \"id\": " + std::to_string (id) + "}");
    });

    service.on ("POST", R"(/api/projects/(\d+)/branches)", [s] (const FakeRequest& request)
    {
        const auto project = std::stoll (request.pathMatches.at (0));
        std::lock_guard<std::mutex> guard (s->lock);
        const auto id = s->nextBranch++;
        s->branches[project].emplace_back (id, request.formValue ("name"));
        return FakeReply::json ("{\"branch_id\": " + std::to_string (id) + "}");
    });

    service.on ("GET", R"(/api/projects/(\d+)/branches)", [s] (const FakeRequest& request)
    {
        const auto project = std::stoll (request.pathMatches.at (0));
        std::lock_guard<std::mutex> guard (s->lock);

        // The current request is counted first. With firstBranchAfter at 2, asks 1 and 2 get no
        // first branch and ask 3 already lists it; with 0 the first ask does. A negative value
        // keeps it back.
        const int asks = ++s->branchAsks[project];
        if (s->awaitingFirstBranch.count (project) > 0 && s->firstBranchAfter >= 0 && asks > s->firstBranchAfter)
        {
            // Taking the project out of the waiting set keeps later asks from adding a second
            // "master".
            s->awaitingFirstBranch.erase (project);
            s->branches[project].emplace_back (s->nextBranch++, "master");
        }

        juce::Array<juce::var> list;
        // Indexing creates an empty entry for a project not seen before, so its reply is an empty
        // list and not a 404.
        for (const auto& [id, name] : s->branches[project])
        {
            auto* branch = new juce::DynamicObject();
            branch->setProperty ("id", id);
            branch->setProperty ("project_id", project);
            branch->setProperty ("version_name", juce::String (name));
            list.add (juce::var (branch));
        }
        return FakeReply::json (text (list));
    });

    service.on ("POST", "/api/projects", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        s->creationForms.push_back (request.body);

        if (! s->creationReply.empty())
            return FakeReply::json (s->creationReply);

        // The new id enters neither the project list nor the details; a test that needs it there
        // sets those texts itself.
        const auto id = s->nextProject++;
        s->awaitingFirstBranch.insert (id);
        return FakeReply::json ("{\"success\": true, \"id\": " + std::to_string (id) + "}");
    });

    // The trailing slash belongs to the pattern, since a route must match the whole path. The
    // digits-only detail route cannot take "os" or "checkrevision" for an id either.
    service.on ("GET", "/api/projects/", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        return FakeReply::json (s->projectList);
    });

    service.on ("GET", "/api/new-projects", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        return FakeReply::json (s->newProjects);
    });

    service.on ("GET", "/api/projects/os", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        return FakeReply::json (s->openSource);
    });

    service.on ("GET", R"(/api/projects/(\d+))", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->details.find (std::stoll (request.pathMatches.at (0)));
        return found != s->details.end() ? FakeReply::json (found->second) : FakeReply::json (R"({"error":"Not found"})", 404);
    });

    service.on ("GET", R"(/api/projects/(\d+)/contributors)", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->contributors.find (std::stoll (request.pathMatches.at (0)));
        return found != s->contributors.end() ? FakeReply::json (found->second) : FakeReply::json (R"({"error":"Not found"})", 404);
    });

    service.on ("PUT", R"(/api/projects/(\d+)/rate)", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        return FakeReply::json (s->rateReply);
    });

    // Routes are told apart by method as well, so this one can stand beside a GET on the same
    // path.
    service.on ("POST", "/api/software", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        return FakeReply::json ("{\"id\": " + std::to_string (s->nextSoftware++) + "}");
    });

    // Takes no lock because it touches none of the State; it only builds an address under "icons/"
    // for the upload that follows.
    service.on ("POST", "/api/files", [svc] (const FakeRequest& request)
    {
        const auto name = request.formValue ("file_name");
        auto* reply = new juce::DynamicObject();
        reply->setProperty ("url", juce::String (svc->storageUrl ("icons/" + juce::URL::addEscapeChars (name, false).toStdString())));
        reply->setProperty ("src", juce::String ("icon-" + name));
        return FakeReply::json (text (juce::var (reply)));
    });

    service.on ("PUT", "/api/files", [] (const FakeRequest&)
    {
        return FakeReply::json (R"({"success": true})");
    });

    service.on ("POST", R"(/api/projects/branches/revisions/(\d+)/viewer)", [] (const FakeRequest&)
    {
        return FakeReply::json ("{}");
    });

    // Storage uploads, watched: which start when, how many at once, and what arrives.
    service.on ("PUT", R"(/storage/(files|mixdown|icons)/(.+))", [s, svc] (const FakeRequest& request)
    {
        // Puts together the name the service's own storage would use: "/storage/files/abc" gives
        // "files/abc". This route is tried before that built-in storage, so the handler has to
        // store the bytes itself.
        const auto kind = request.pathMatches.at (0);
        const auto rest = request.pathMatches.at (1);
        const auto name = kind + "/" + rest;
        bool refuse = false;
        int delay = 0;

        {
            // The start is counted and the script read in one short hold of the lock. It is
            // released before the wait, or uploads would queue on it and never be seen to overlap.
            std::lock_guard<std::mutex> guard (s->lock);
            s->uploadsStarted.push_back (name);
            // Counts this upload in before comparing: one that starts while another is running
            // makes it 2.
            s->maxUploads = std::max (s->maxUploads, ++s->uploadsRunning);

            // A file upload that starts while the mix-down is under way sets the flag for good.
            if (kind == "mixdown")
                s->mixdownStarted = true;
            else if (kind == "files" && s->mixdownStarted && ! s->mixdownEnded)
                s->fileBeforeMixdownEnded = true;

            // Content is refused by its hash, the mix-down as a whole; icons are always accepted.
            refuse = (kind == "files" && s->failingHashes.count (rest) > 0) || (kind == "mixdown" && s->mixdownFails);
            delay = s->uploadDelayMs;
        }

        if (delay > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (delay));

        // Called without holding the State's lock, as the service takes its own lock in there.
        // Refused bytes are not kept.
        if (! refuse)
            svc->putStored (name, request.body);

        std::lock_guard<std::mutex> guard (s->lock);
        --s->uploadsRunning;
        // A refused mix-down counts as ended too.
        if (kind == "mixdown")
            s->mixdownEnded = true;
        // Only bytes whose digest equals the name in the path count as stored. A damaged upload
        // still gets status 200, but the next revision POST asks for that hash again.
        if (! refuse && kind == "files" && sha (request.body) == rest)
            s->stored.insert (rest);

        return refuse ? FakeReply::withStatus (500) : FakeReply::withStatus (200);
    });
}

// The hash is pasted in without JSON escaping, which suits hex digests; a quote or backslash in it
// would break the reply.
std::string FakeProjects::duplicateReply (const std::string& hash)
{
    return "{\"success\": false, \"errorDescription\": \"SQLSTATE[23000]: Integrity constraint violation: 1062 Duplicate entry '"
           + hash + "' for key 'hash_UNIQUE'\"}";
}

// A hash added twice keeps the later ids.
void FakeProjects::addRevision (const std::string& hash, long long projectId, long long revisionId, long long branchId)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->revisions[hash] = { projectId, revisionId, branchId };
}

// Ids from 500 up are also handed out by the service itself, so lower ones avoid a clash.
void FakeProjects::addBranch (long long projectId, long long branchId, const std::string& name)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->branches[projectId].emplace_back (branchId, name);
}

// Applies to the branch id whatever the project. Even an empty text cuts the reply short, leaving
// out the upload list.
void FakeProjects::setPostError (long long branchId, const std::string& errorDescription)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->postErrors[branchId] = errorDescription;
}

// An empty text brings the worked-out replies back.
void FakeProjects::setRegistrationReply (const std::string& reply)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->registrationReply = reply;
}

void FakeProjects::setCreationReply (const std::string& reply)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->creationReply = reply;
}

// One value for all projects, read at each branch request, so a change also reaches projects
// already waiting.
void FakeProjects::setFirstBranchAfter (int requests)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->firstBranchAfter = requests;
}

// Notes the hash alone; the service's storage receives no bytes for it.
void FakeProjects::addStoredContent (const std::string& hash)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->stored.insert (hash);
}

void FakeProjects::failUploadsOf (const std::string& hash)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->failingHashes.insert (hash);
}

void FakeProjects::failMixdownUpload()
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->mixdownFails = true;
}

// Each upload reads the delay when it starts, so those already waiting keep the old one.
void FakeProjects::setUploadDelayMs (int ms)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->uploadDelayMs = ms;
}

// The text is sent as it stands, unparsed, so it may also be malformed.
void FakeProjects::setProjectList (const std::string& json)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->projectList = json;
}

void FakeProjects::setNewProjects (const std::string& json)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->newProjects = json;
}

void FakeProjects::setOpenSourceProjects (const std::string& json)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->openSource = json;
}

// Until this is called for a project, its detail request answers 404.
void FakeProjects::setProjectDetail (long long projectId, const std::string& json)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->details[projectId] = json;
}

void FakeProjects::setRateReply (const std::string& json)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->rateReply = json;
}

void FakeProjects::setContributors (long long projectId, const std::string& json)
{
    std::lock_guard<std::mutex> guard (state->lock);
    state->contributors[projectId] = json;
}

// The list is a copy, but a parsed description object in it is shared with the State, so treat it
// as read-only.
std::vector<FakeProjects::Post> FakeProjects::posts() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->posts;
}

std::vector<FakeProjects::Registration> FakeProjects::registrations() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->registrations;
}

// Raw request bodies, still form-encoded, including those answered by a scripted reply.
std::vector<std::string> FakeProjects::creationForms() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->creationForms;
}

// Holds refused uploads and "icons/" names as well.
std::vector<std::string> FakeProjects::uploadsStarted() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->uploadsStarted;
}

// The highest count so far over all kinds of upload; it is never reset.
int FakeProjects::maxUploadsAtOnce() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->maxUploads;
}

// Also false when no mix-down upload has started.
bool FakeProjects::mixdownEndedBeforeFiles() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->mixdownStarted && ! state->fileBeforeMixdownEnded;
}

// Includes the hashes given to addStoredContent.
std::set<std::string> FakeProjects::storedHashes() const
{
    std::lock_guard<std::mutex> guard (state->lock);
    return state->stored;
}
