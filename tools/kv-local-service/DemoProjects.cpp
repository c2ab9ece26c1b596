#include "DemoProjects.h"

#include "DemoAssets.h"
#include "DemoJson.h"

#include "client/projects/RevisionFileList.h"

#include <algorithm>
#include <map>
#include <mutex>

struct DemoProjects::State
{
    struct Revision
    {
        long long id, branch, software, user;
        std::string title, comment;
        int daysAgo;
        std::vector<File> files;
    };

    struct Branch
    {
        long long id, user;
        std::string name;
        std::vector<Revision> revisions;
    };

    struct Project
    {
        long long id, owner, software;
        std::string title, description, key;
        int tempo, createdDaysAgo, changedDaysAgo, rating;
        bool openSounds;
        std::string thumbnail, mixdownUrl, mixdownName;
        std::vector<Branch> branches;
        std::vector<std::pair<long long, std::string>> contributors;
        long long roomId = 0;   // the project's conversation, if it has one
    };

    FakeService* service = nullptr;
    mutable std::mutex lock;
    std::vector<Project> own, open;

    const Revision* findRevision (long long id) const
    {
        for (const auto& project : own)
            for (const auto& branch : project.branches)
                for (const auto& revision : branch.revisions)
                    if (revision.id == id)
                        return &revision;
        return nullptr;
    }

    const Project* findProject (long long id) const
    {
        for (const auto* list : { &own, &open })
            for (const auto& project : *list)
                if (project.id == id)
                    return &project;
        return nullptr;
    }

    std::string storageNameOf (const File& file) const { return "projects/" + demo::sha256 (file.bytes); }

    juce::var revisionJson (const Revision& revision, long long projectId, bool withFiles) const
    {
        auto json = demo::object ({ { "id", demo::number (revision.id) }, { "version_id", demo::number (revision.branch) },
                                    { "project_id", demo::number (projectId) },
                                    { "software_id", demo::number (revision.software) },
                                    { "user_id", demo::number (revision.user) }, { "title", juce::String (revision.title) },
                                    { "comment", juce::String (revision.comment) },
                                    { "commit_date", demo::number (demo::daysAgo (revision.daysAgo)) },
                                    { "hash", juce::String (revisionHash (revision.files)) } });

        if (withFiles)
        {
            juce::Array<juce::var> files;
            for (const auto& file : revision.files)
                files.add (demo::object ({ { "path", juce::String (file.path) },
                                           { "url", juce::String (service->storageUrl (storageNameOf (file))) },
                                           { "size", demo::number ((long long) file.bytes.size()) },
                                           { "hash", juce::String (demo::sha256 (file.bytes)) } }));
            json.getDynamicObject()->setProperty ("files", files);
        }
        return json;
    }

    juce::var projectJson (const Project& project, bool withBranches) const
    {
        auto json = demo::object ({ { "id", demo::number (project.id) }, { "title", juce::String (project.title) },
                                    { "user_id", demo::number (project.owner) }, { "software", demo::number (project.software) },
                                    { "description", juce::String (project.description) }, { "key", juce::String (project.key) },
                                    { "tempo", project.tempo }, { "active", 1 }, { "type", 2 }, { "closed", 0 },
                                    { "opensounds", project.openSounds ? 1 : 0 }, { "rate", project.rating },
                                    { "date_created", demo::number (demo::daysAgo (project.createdDaysAgo)) },
                                    { "date_mod", demo::number (demo::daysAgo (project.changedDaysAgo)) },
                                    { "thumbnail", juce::String (project.thumbnail) },
                                    { "mixdown", demo::object ({ { "url", juce::String (project.mixdownUrl) },
                                                                 { "name", juce::String (project.mixdownName) } }) } });
        if (project.roomId != 0)
            json.getDynamicObject()->setProperty ("room_id", demo::number (project.roomId));

        if (withBranches)
        {
            juce::Array<juce::var> branches;
            for (const auto& branch : project.branches)
            {
                juce::Array<juce::var> revisions;
                for (const auto& revision : branch.revisions)
                    revisions.add (revisionJson (revision, project.id, false));
                branches.add (demo::object ({ { "id", demo::number (branch.id) }, { "project_id", demo::number (project.id) },
                                              { "version_name", juce::String (branch.name) },
                                              { "user_id", demo::number (branch.user) }, { "revisions", revisions } }));
            }
            json.getDynamicObject()->setProperty ("branches", branches);
        }
        return json;
    }

    /** A cover picture and a mix-down in the storage for a project. */
    void dress (Project& project, juce::Colour from, juce::Colour to, double tone)
    {
        project.thumbnail = demo::storePicture (*service, "project-" + std::to_string (project.id), from, to, (int) project.id);
        project.mixdownName = project.title + " mix.wav";
        project.mixdownUrl = demo::store (*service, "mixdowns/" + std::to_string (project.id) + ".wav", demo::toneWav (tone, 2.0));
    }
};

namespace
{
    std::string projectFile (const std::string& kind, const std::string& title, const std::string& revision)
    {
        return "<" + kind + " name=\"" + title + "\" revision=\"" + revision + "\">\n  <tracks/>\n</" + kind + ">\n";
    }
}

std::string DemoProjects::revisionHash (const std::vector<File>& files)
{
    auto sorted = files;
    std::sort (sorted.begin(), sorted.end(), [] (const File& a, const File& b) { return a.path < b.path; });

    juce::Array<juce::var> entries;
    for (const auto& file : sorted)
        entries.add (RevisionFileList::makeEntry (juce::String (demo::sha256 (file.bytes)),
                                                  juce::File ("/" + juce::String::fromUTF8 (file.path.c_str())),
                                                  juce::String::fromUTF8 (file.path.c_str()), (juce::int64) file.bytes.size()));
    return RevisionFileList::revisionHash (juce::var (entries)).toStdString();
}

std::vector<DemoProjects::File> DemoProjects::filesOf (long long revisionId) const
{
    std::lock_guard<std::mutex> guard (state->lock);
    const auto* revision = state->findRevision (revisionId);
    return revision != nullptr ? revision->files : std::vector<File>();
}

DemoProjects::DemoProjects (FakeService& service) : state (std::make_shared<State>())
{
    auto s = state;
    s->service = &service;
    const long long demoUser = 1, mira = 2, tobias = 3, lena = 4;
    const long long ardour = 2, reaper = 3;

    // Own projects: files of each revision, later ones building on earlier ones.
    const auto drums = demo::drumWav (false, 0.8), bass = demo::toneWav (55.0, 2.0), vocals = demo::toneWav (220.0, 1.5);
    const std::string audio = "interchange/Night Drive/audiofiles/";
    State::Project nightDrive { 3, demoUser, ardour, "Night Drive", "A slow synth track for late drives.", "A minor",
                                92, 40, 3, 4, false, {}, {}, {}, {}, { { demoUser, "owner" }, { mira, "vocalist" } } };
    nightDrive.branches.push_back ({ 7, demoUser, "master", {
        { 11, 7, ardour, demoUser, "first mix", "Drums and bass", 20,
          { { "Night Drive.ardour", projectFile ("Session", "Night Drive", "first mix") },
            { audio + "drums.wav", drums }, { audio + "bass.wav", bass } } },
        { 12, 7, ardour, mira, "vocals in", "Mira's vocal take", 12,
          { { "Night Drive.ardour", projectFile ("Session", "Night Drive", "vocals in") },
            { audio + "drums.wav", drums }, { audio + "bass.wav", bass }, { audio + "vocals.wav", vocals } } } } });
    nightDrive.branches.push_back ({ 9, mira, "strings", {
        { 14, 9, ardour, mira, "string parts", "Pull request: strings for the bridge", 4,
          { { "Night Drive.ardour", projectFile ("Session", "Night Drive", "string parts") },
            { audio + "drums.wav", drums }, { audio + "bass.wav", bass }, { audio + "strings.wav", demo::toneWav (392.0, 1.5) } } } } });
    s->dress (nightDrive, juce::Colour (0xff1d2b64), juce::Colour (0xfff8cdda), 110.0);

    const auto guitar = demo::toneWav (196.0, 1.5);
    State::Project harbour { 4, demoUser, reaper, "Harbour Lights", "Acoustic sketch with a tape feel.", "D major",
                             76, 25, 2, 3, false, {}, {}, {}, {}, { { demoUser, "owner" }, { tobias, "mixer" } } };
    harbour.branches.push_back ({ 8, demoUser, "master", {
        { 21, 8, reaper, demoUser, "sketch", "Guitar idea", 9,
          { { "Harbour Lights.rpp", projectFile ("REAPER_PROJECT", "Harbour Lights", "sketch") }, { "Media/guitar.wav", guitar } } },
        { 22, 8, reaper, tobias, "arrangement", "Pad and guitar", 2,
          { { "Harbour Lights.rpp", projectFile ("REAPER_PROJECT", "Harbour Lights", "arrangement") },
            { "Media/guitar.wav", guitar }, { "Media/pad.wav", demo::toneWav (293.66, 2.0) } } } } });
    s->dress (harbour, juce::Colour (0xff0f2027), juce::Colour (0xff2c5364), 146.83);

    s->own = { nightDrive, harbour };
    for (const auto& project : s->own)
        for (const auto& branch : project.branches)
            for (const auto& revision : branch.revisions)
                for (const auto& file : revision.files)
                    service.putStored (s->storageNameOf (file), file.bytes);

    // Public projects of other users, for Browse.
    struct Public { long long id, owner; const char* title; const char* description; bool openSounds; juce::uint32 from, to; double tone; };
    for (const auto& p : { Public { 40, mira, "Aurora Sketches", "Ambient pads recorded in the north.", true, 0xff2193b0, 0xff6dd5ed, 174.61 },
                           Public { 41, tobias, "Dub Station", "Echoes, tape and a lot of low end.", false, 0xff134e5e, 0xff71b280, 98.0 },
                           Public { 42, lena, "Open Strings", "Stems of a string quartet, free to remix.", true, 0xff614385, 0xff516395, 293.66 },
                           Public { 43, mira, "Night Market Beats", "Lo-fi beats from street recordings.", false, 0xffee9ca7, 0xffffdde1, 130.81 },
                           Public { 44, lena, "Glass Garden", "Bells and glass, slowed down.", true, 0xff355c7d, 0xffc06c84, 523.25 } })
    {
        State::Project project { p.id, p.owner, p.id % 2 == 0 ? ardour : reaper, p.title, p.description, "C major",
                                 84 + (int) p.id % 5 * 6, 60 - (int) p.id % 7, 10 - (int) p.id % 7, 3 + (int) p.id % 3, p.openSounds,
                                 {}, {}, {}, {}, { { p.owner, "owner" } } };
        // The demo user helps with one of them and talks about it in its conversation.
        if (p.id == sharedPublicProject)
        {
            project.contributors.push_back ({ demoUser, "editor" });
            project.roomId = sharedPublicRoom;
        }
        s->dress (project, juce::Colour (p.from), juce::Colour (p.to), p.tone);
        s->open.push_back (project);
    }

    service.on ("GET", "/api/projects/", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        juce::Array<juce::var> list;
        for (const auto& project : s->own)
            list.add (s->projectJson (project, true));
        return FakeReply::json (demo::text (list));
    });

    service.on ("GET", R"(/api/projects/(\d+))", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto* project = s->findProject (std::stoll (request.pathMatches.at (0)));
        return project != nullptr ? FakeReply::json (demo::text (s->projectJson (*project, true)))
                                  : FakeReply::json (R"({"error":"Not found"})", 404);
    });

    service.on ("GET", R"(/api/projects/(\d+)/contributors)", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto* project = s->findProject (std::stoll (request.pathMatches.at (0)));
        if (project == nullptr)
            return FakeReply::json (R"({"error":"Not found"})", 404);
        juce::Array<juce::var> list;
        for (const auto& [user, role] : project->contributors)
            list.add (demo::object ({ { "id", demo::number (user) }, { "type", juce::String (role) } }));
        return FakeReply::json (demo::text (list));
    });

    service.on ("GET", R"(/api/projects/(\d+)/branches/(\d+))", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto projectId = std::stoll (request.pathMatches.at (0));
        const auto branchId = std::stoll (request.pathMatches.at (1));
        juce::Array<juce::var> list;
        if (const auto* project = s->findProject (projectId))
            for (const auto& branch : project->branches)
                if (branch.id == branchId)
                    for (const auto& revision : branch.revisions)
                        list.add (s->revisionJson (revision, projectId, false));
        return FakeReply::json (demo::text (list));
    });

    service.on ("GET", R"(/api/projects/(\d+)/branches/(\d+)/(\d+))", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto projectId = std::stoll (request.pathMatches.at (0));
        const auto* revision = s->findRevision (std::stoll (request.pathMatches.at (2)));
        if (revision == nullptr || revision->branch != std::stoll (request.pathMatches.at (1)))
            return FakeReply::json (R"({"success": false, "error": "No such revision"})", 404);

        // Stems: the audio files of the revision.
        auto json = s->revisionJson (*revision, projectId, true);
        if (request.queryValue ("stems") == "1")
        {
            juce::Array<juce::var> stems;
            for (const auto& file : *json.getProperty ("files", {}).getArray())
                if (file.getProperty ("path", "").toString().endsWithIgnoreCase (".wav"))
                    stems.add (file);
            json.getDynamicObject()->setProperty ("files", stems);
        }
        return FakeReply::json (demo::text (demo::object ({ { "success", true }, { "revision", json } })));
    });

    auto publicList = [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto type = request.queryValue ("type");
        juce::Array<juce::var> all;
        for (const auto& project : s->open)
            if (type.empty() || (type == "os") == project.openSounds)
                all.add (s->projectJson (project, false));
        return all;
    };

    service.on ("GET", "/api/projects/os", [publicList] (const FakeRequest& request)
    {
        juce::Array<juce::var> openSounds;
        for (const auto& project : publicList (request))
            if ((int) project.getProperty ("opensounds", 0) == 1)
                openSounds.add (project);
        return FakeReply::json (demo::text (openSounds));
    });

    // Without a query the list itself; with one, a page of it.
    service.on ("GET", "/api/new-projects", [publicList] (const FakeRequest& request)
    {
        const auto all = publicList (request);
        if (request.query.empty())
            return FakeReply::json (demo::text (all));

        const auto offset = juce::jmax (0, juce::String (request.queryValue ("offset")).getIntValue());
        const auto askedLimit = juce::String (request.queryValue ("limit")).getIntValue();
        const auto limit = askedLimit > 0 ? askedLimit : all.size();
        juce::Array<juce::var> page;
        for (int i = offset; i < all.size() && page.size() < limit; ++i)
            page.add (all[i]);
        return FakeReply::json (demo::text (demo::object ({ { "projects", page }, { "limit", limit }, { "offset", offset },
                                                            { "all", all.size() }, { "count", page.size() } })));
    });
}
