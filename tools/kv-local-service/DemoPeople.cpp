/*
 * Keeps the demo's people in one table and uses it in two ways. addUsers turns each row into JSON
 * for the fake user service and has to run on every start, while seed writes the invitations,
 * branch access, notifications and conversations into the store once. Both get the pictures
 * through avatarOf. The project, branch and room numbers in seed refer to what DemoProjects
 * writes, so the two have to be changed together.
 */
#include "DemoPeople.h"

#include "DemoAssets.h"
#include "DemoJson.h"
#include "DemoProjects.h"
#include "StoredChat.h"
#include "StoredMembers.h"
#include "StoredNotifications.h"

#include <map>

namespace
{
    // One row of the table; from and to are the two ARGB colours of the picture's gradient.
    struct Person { juce::int64 id; const char* nick; const char* first; const char* last; const char* city; juce::uint32 from, to; bool online; };

    // The order matters as well as the ids: seed picks people by index, where index 1 is Mira with
    // id 2. A row put in the middle would give notifications another sender.
    const Person people[] = {
        { 1, "demo",   "Demo",   "User",  "Oslo",       0xff44b4e3, 0xff1d2b64, true },
        { 2, "mira",   "Mira",   "Holm",  "Bergen",     0xffee9ca7, 0xff614385, true },
        { 3, "tobias", "Tobias", "Lind",  "Gothenburg", 0xff71b280, 0xff134e5e, false },
        { 4, "lena",   "Lena",   "Berg",  "Uppsala",    0xfff8cdda, 0xff355c7d, false },
    };

    // Returns the storage name, not an address. The picture is made only when the storage lacks
    // it, so changed colours do not show on a storage that already holds the old one.
    std::string avatarOf (StoredFiles& files, const Person& p)
    {
        return demo::storePicture (files, std::string ("avatar-") + p.nick, juce::Colour (p.from), juce::Colour (p.to), (int) p.id);
    }

    // The avatar is handed in ready-made, because the caller decides how the storage name becomes
    // an address.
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
        // Byte counts, written as strings. 10737418240 is 10 * 1024^3. The used storage is 150 +
        // 300 + 750 = 1200 MiB, about 1.17 GiB, with 50 MiB of portfolio counted apart from it.
        return demo::object ({
            { "available", demo::object ({ { "storage", "10737418240" }, { "portfolio", "1073741824" } }) },
            { "used", demo::object ({ { "portfolio", "52428800" },
                                      { "storage", demo::object ({ { "uploads", "157286400" }, { "media_library", "314572800" },
                                                                   { "projects", "786432000" } }) } }) } });
    }

    juce::var userRef (const Person& p)
    {
        return demo::object ({ { "username", p.nick }, { "firstname", p.first }, { "lastname", p.last } });
    }
}

// Needs a row in people whose id is demoId: without it the lookup below would yield an empty value
// with no object to set the storage figures on.
void DemoPeople::addUsers (FakeUsers& users, StoredFiles& files, const std::string& demoUser, const std::string& demoPassword)
{
    std::map<juce::int64, juce::var> json;
    for (const auto& p : people)
    {
        // The JSON is kept by id, since the account and the contacts are built from it after the
        // loop.
        json[p.id] = personJson (p, files.address (avatarOf (files, p)));
        users.addUser (p.id, demo::text (json[p.id]));
        users.setOnline (p.id, p.online);
    }

    // Copying a juce::var that holds an object shares the object, so the storage figures also land
    // in json[demoId]. The user's own text was made in the loop before this and stays without
    // them; moving this step above the loop's addUser calls would change that.
    auto self = json[demoId];
    self.getDynamicObject()->setProperty ("storage", storageFigures());
    users.addAccount (demoUser, demoPassword, demo::text (self));
    // A JSON array joined by hand from the texts of the other three people; the demo account is
    // not its own contact.
    users.setContacts ("[" + demo::text (json[2]) + "," + demo::text (json[3]) + "," + demo::text (json[4]) + "]");
}

void DemoPeople::seed (LocalStore& store, StoredFiles& files)
{
    const auto& mira = people[1];
    const auto& tobias = people[2];

    // Invitations: one received (to a public project of Mira's), one sent (to Tobias).
    StoredMembers::addInvitation (store, 61, 40, 2, demoId, "Want to add some keys to Aurora Sketches?", "collaborator", store.daysAgo (2));
    StoredMembers::addInvitation (store, 62, 4, demoId, 3, "Could you mix Harbour Lights?", "editor", store.daysAgo (6));
    // Project, branch, person: Mira (2) on branches 7 and 9 of project 3, and below Tobias (3) on
    // branch 8 of project 4, the ids DemoProjects gives them.
    StoredMembers::addAccess (store, 3, 7, 2, "2");
    StoredMembers::addAccess (store, 3, 9, 2, "2");
    StoredMembers::addAccess (store, 4, 8, 3, "1");

    // Notifications of several kinds, each with its sender's picture.
    const auto avatar = [&files] (int index) { return avatarOf (files, people[index]); };
    // sender is an index into people, not an id: 1 stands for Mira, and people[1].id, which is 2,
    // is what gets stored.
    const auto notify = [&] (juce::int64 id, const char* type, const juce::var& content, int sender, int days)
    {
        StoredNotifications::add (store, id, type, content, people[sender].id, store.daysAgo (days), avatar (sender));
    };
    notify (501, "project_invitation", demo::object ({ { "project_title", "Aurora Sketches" }, { "sender_username", "mira" }, { "project_id", 40 } }), 1, 2);
    notify (502, "accepted_invitation", demo::object ({ { "project_title", "Night Drive" }, { "sender_username", "mira" }, { "project_id", 3 } }), 1, 15);
    // The age fits the revision it tells of: DemoProjects dates "arrangement" two days back as
    // well.
    notify (503, "revision_commited", demo::object ({ { "project_title", "Harbour Lights" }, { "sender_username", "tobias" },
                                                      { "revision_name", "arrangement" }, { "branch_name", "master" },
                                                      { "comment", "Pad and guitar" }, { "project_id", 4 } }), 2, 2);
    notify (504, "pull_request", demo::object ({ { "project_title", "Night Drive" }, { "branch_title", "strings" }, { "sender_username", "mira" } }), 1, 4);
    notify (505, "media_item_shared", demo::object ({ { "id", 1016 }, { "sender_username", "mira" } }), 1, 7);
    notify (506, "branch_access_changed", demo::object ({ { "sender", userRef (tobias) }, { "project", demo::object ({ { "title", "Harbour Lights" } }) },
                                                          { "branch", demo::object ({ { "title", "master" } }) }, { "new_access", 2 } }), 2, 9);
    notify (507, "new_comment", demo::object ({ { "item_title", "Glass Garden" }, { "sender_username", "lena" } }), 3, 1);
    juce::ignoreUnused (mira);

    // A conversation with Mira from yesterday evening, with a take as an attachment.
    const auto evening = store.daysAgo (1, 19);
    // The attachment has three parts that must share the number 901: this record, the bytes stored
    // as uploads/901, and the "901" given to the message below.
    StoredChat::addUpload (store, 901, "vocal-take.wav", "Vocal take", "audio/wav", 2, evening);
    files.put ("uploads/901", demo::toneWav (220.0, 1.5));
    StoredChat::addRoom (store, 71, "Mira Holm", "private", { 1, 2 });
    StoredChat::addMessage (store, 71, 2, "Hi! I recorded the vocals for Night Drive.", evening);
    // Growing offsets from one start time keep the conversation in order.
    StoredChat::addMessage (store, 71, 1, "Great, send them over!", evening + 120);
    StoredChat::addMessage (store, 71, 2, "Here is the take, tell me what you think.", evening + 600, "901");
    StoredChat::addMessage (store, 71, 1, "Sounds lovely. I'll put it in tonight.", evening + 900);
    StoredChat::addRoom (store, 72, "Harbour Lights", "project", { 1, 3 });
    StoredChat::addMessage (store, 72, 3, "The new arrangement is up on master.", store.daysAgo (2, 16));
    // The room id comes from DemoProjects, which sets the same one on the project, so both sides
    // lead to one conversation.
    StoredChat::addRoom (store, DemoProjects::sharedPublicRoom, "Open Strings", "project", { 1, 4 }, DemoProjects::sharedPublicProject);
    StoredChat::addMessage (store, DemoProjects::sharedPublicRoom, 4, "Welcome aboard! The cello stem is up.", store.daysAgo (3, 10));
    store.setSetting ("unread", "1");
}
