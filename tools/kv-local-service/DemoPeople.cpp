#include "DemoPeople.h"

#include "DemoAssets.h"
#include "DemoJson.h"
#include "DemoProjects.h"

#include <map>

namespace
{
    struct Person { long long id; const char* nick; const char* first; const char* last; const char* city; juce::uint32 from, to; bool online; };

    const Person people[] = {
        { 1, "demo",   "Demo",   "User",  "Oslo",       0xff44b4e3, 0xff1d2b64, true },
        { 2, "mira",   "Mira",   "Holm",  "Bergen",     0xffee9ca7, 0xff614385, true },
        { 3, "tobias", "Tobias", "Lind",  "Gothenburg", 0xff71b280, 0xff134e5e, false },
        { 4, "lena",   "Lena",   "Berg",  "Uppsala",    0xfff8cdda, 0xff355c7d, false },
    };

    juce::var personJson (const Person& p, const std::string& avatar)
    {
        return demo::object ({ { "id", demo::number (p.id) }, { "user", p.nick }, { "firstname", p.first },
                               { "lastname", p.last }, { "city", p.city }, { "country", 1 }, { "online", p.online },
                               { "about", juce::String ("Making music in ") + p.city + "." },
                               { "rating_meeting_deadlines", "4" }, { "rating_musical_skill", "5" },
                               { "rating_pq_ratio", "4" }, { "rating_sound_qa", "4" },
                               { "avatar", juce::String (avatar) } });
    }

    /** The storage figures of the demo account: 10 GB, of which a little over 1 GB is used. */
    juce::var storageFigures()
    {
        return demo::object ({
            { "available", demo::object ({ { "storage", "10737418240" }, { "portfolio", "1073741824" } }) },
            { "used", demo::object ({ { "portfolio", "52428800" },
                                      { "storage", demo::object ({ { "uploads", "157286400" }, { "media_library", "314572800" },
                                                                   { "projects", "786432000" } }) } }) } });
    }

    juce::var notification (long long id, const char* type, const juce::var& content, long long sender, int days,
                            const std::string& picture)
    {
        return demo::object ({ { "id", demo::number (id) }, { "type", type }, { "content", content },
                               { "sender_user_id", demo::number (sender) }, { "recipient_user_id", demo::number (1) },
                               { "status", "new" }, { "date_sent", juce::String (demo::daysAgo (days)) },
                               { "thumbnail", juce::String (picture) } });
    }

    juce::var userRef (const Person& p)
    {
        return demo::object ({ { "username", p.nick }, { "firstname", p.first }, { "lastname", p.last } });
    }
}

DemoPeople::DemoPeople (FakeService& service, FakeUsers& users, FakeMembers& members, FakeReferenceData& reference,
                        FakeChat& chat, const std::string& demoUser, const std::string& demoPassword)
{
    std::map<long long, std::string> avatars;
    std::map<long long, juce::var> json;
    for (const auto& p : people)
    {
        avatars[p.id] = demo::storePicture (service, std::string ("avatar-") + p.nick, juce::Colour (p.from), juce::Colour (p.to), (int) p.id);
        json[p.id] = personJson (p, avatars[p.id]);
        users.addUser (p.id, demo::text (json[p.id]));
        users.setOnline (p.id, p.online);
    }

    auto self = json[demoId];
    self.getDynamicObject()->setProperty ("storage", storageFigures());
    users.addAccount (demoUser, demoPassword, demo::text (self));
    users.setContacts ("[" + demo::text (json[2]) + "," + demo::text (json[3]) + "," + demo::text (json[4]) + "]");

    // Invitations: one received (to a public project of Mira's), one sent (to Tobias). The
    // fake service keeps which are still held; their dates and pictures are the demo's.
    struct Invitation { long long id, project, from, to; const char* message; const char* projectTitle; int days; };
    const std::vector<Invitation> invitations = {
        { 61, 40, 2, 1, "Want to add some keys to Aurora Sketches?", "Aurora Sketches", 2 },
        { 62, 4, 1, 3, "Could you mix Harbour Lights?", "Harbour Lights", 6 },
    };
    for (const auto& i : invitations)
        members.addInvitation (i.id, i.project, i.from, i.to, i.message);
    members.addAccess (3, 7, 81, 2, "2");
    members.addAccess (3, 9, 82, 2, "2");
    members.addAccess (4, 8, 83, 3, "1");

    auto* fakeMembers = &members;
    const auto cover = [&service] (long long project) { return service.storageUrl ("demo/pictures/project-" + std::to_string (project) + ".png"); };
    std::map<long long, juce::var> invitationJson;
    for (const auto& i : invitations)
        invitationJson[i.id] = demo::object ({ { "id", demo::number (i.id) }, { "from_user", demo::number (i.from) },
                                               { "to_user", demo::number (i.to) }, { "job_id", demo::number (i.project) },
                                               { "status", 0 }, { "message", i.message }, { "name", i.projectTitle },
                                               { "date", demo::number (demo::daysAgo (i.days)) },
                                               { "thumbnail", juce::String (cover (i.project)) } });

    service.on ("GET", "/api/invitations", [fakeMembers, invitationJson] (const FakeRequest&)
    {
        juce::Array<juce::var> held;
        for (auto id : fakeMembers->invitationIds())
            if (const auto found = invitationJson.find (id); found != invitationJson.end())
                held.add (found->second);
        return FakeReply::json (demo::text (held));
    });

    // Notifications of several kinds, each with its sender's picture.
    const auto& mira = people[1];
    const auto& tobias = people[2];
    const auto& lena = people[3];
    reference.addNotification (501, demo::text (notification (501, "project_invitation",
        demo::object ({ { "project_title", "Aurora Sketches" }, { "sender_username", "mira" }, { "project_id", 40 } }), 2, 2, avatars[2])));
    reference.addNotification (502, demo::text (notification (502, "accepted_invitation",
        demo::object ({ { "project_title", "Night Drive" }, { "sender_username", "mira" }, { "project_id", 3 } }), 2, 15, avatars[2])));
    reference.addNotification (503, demo::text (notification (503, "revision_commited",
        demo::object ({ { "project_title", "Harbour Lights" }, { "sender_username", "tobias" }, { "revision_name", "arrangement" },
                        { "branch_name", "master" }, { "comment", "Pad and guitar" }, { "project_id", 4 } }), 3, 2, avatars[3])));
    reference.addNotification (504, demo::text (notification (504, "pull_request",
        demo::object ({ { "project_title", "Night Drive" }, { "branch_title", "strings" }, { "sender_username", "mira" } }), 2, 4, avatars[2])));
    reference.addNotification (505, demo::text (notification (505, "media_item_shared",
        demo::object ({ { "id", 1016 }, { "sender_username", "mira" } }), 2, 7, avatars[2])));
    reference.addNotification (506, demo::text (notification (506, "branch_access_changed",
        demo::object ({ { "sender", userRef (tobias) }, { "project", demo::object ({ { "title", "Harbour Lights" } }) },
                        { "branch", demo::object ({ { "title", "master" } }) }, { "new_access", 2 } }), 3, 9, avatars[3])));
    reference.addNotification (507, demo::text (notification (507, "new_comment",
        demo::object ({ { "item_title", "Glass Garden" }, { "sender_username", "lena" } }), 4, 1, avatars[4])));
    juce::ignoreUnused (mira, lena);

    // A conversation with Mira, with a take as an attachment.
    const auto take = demo::toneWav (220.0, 1.5);
    const auto takeUrl = demo::store (service, "chat/vocal-take.wav", take);
    const auto attachment = demo::object ({ { "id", 901 }, { "file_name", "vocal-take.wav" }, { "nice_name", "Vocal take" },
                                            { "mime_type", "audio/wav" }, { "url", juce::String (takeUrl) },
                                            { "uploader_id", 2 }, { "date", juce::String (demo::daysAgo (3)) },
                                            { "type_source", "chat" } });
    chat.addRoom (71, "Mira Holm", "private", { 1, 2 });
    chat.addMessage (71, "Hi! I recorded the vocals for Night Drive.", "[]", 2);
    chat.addMessage (71, "Great, send them over!", "[]", 1);
    chat.addMessage (71, "Here is the take, tell me what you think.", "[" + demo::text (attachment) + "]", 2);
    chat.addMessage (71, "Sounds lovely. I'll put it in tonight.", "[]", 1);
    chat.addRoom (72, "Harbour Lights", "project", { 1, 3 });
    chat.addMessage (72, "The new arrangement is up on master.", "[]", 3);
    chat.addRoom (DemoProjects::sharedPublicRoom, "Open Strings", "project", { 1, 4 });
    chat.setRoomProject (DemoProjects::sharedPublicRoom, DemoProjects::sharedPublicProject);
    chat.addMessage (DemoProjects::sharedPublicRoom, "Welcome aboard! The cello stem is up.", "[]", 4);
    chat.setUnread (1);
    chat.serveUploads();
}
