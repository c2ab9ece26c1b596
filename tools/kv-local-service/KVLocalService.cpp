#include "KVLocalService.h"

namespace
{
    const char* projectList = R"([
        {"id": 3, "title": "Night Drive", "owner_id": 1, "date_created": 1700000000, "date_mod": 1700500000,
         "branches": [
            {"id": 7, "project_id": 3, "version_name": "master", "revisions": [
                {"id": 11, "software_id": 2, "version_id": 7, "title": "first mix"},
                {"id": 12, "software_id": 2, "version_id": 7, "title": "vocals in"}]}]},
        {"id": 4, "title": "Harbour Lights", "owner_id": 1, "date_created": 1701000000, "date_mod": 1701200000,
         "branches": [
            {"id": 8, "project_id": 4, "version_name": "master", "revisions": [
                {"id": 21, "software_id": 3, "version_id": 8, "title": "sketch"}]}]}
    ])";

    const char* library = R"([
        {"id": 100, "name": "Korvanthell", "type": "folder", "folder": true, "owner": 1, "content": [
            {"id": 101, "name": "Kits", "type": "folder", "folder": true, "owner": 1, "content": [
                {"id": 110, "name": "Dusty Kick.wav", "type": "sound", "folder": false, "hash": "", "size": 48000, "owner": 1, "favourite": true, "tags": []},
                {"id": 111, "name": "Tape Snare.wav", "type": "sound", "folder": false, "hash": "", "size": 52000, "owner": 1, "favourite": false, "tags": []}]},
            {"id": 102, "name": "Instruments", "type": "folder", "folder": true, "owner": 1, "content": [
                {"id": 120, "name": "Felt Piano.sound", "type": "instrument", "folder": false, "hash": "", "size": 900000, "owner": 1, "favourite": false, "tags": []}]}]}
    ])";
}

KVLocalService::KVLocalService (int port) : service (port)
{
    users.addAccount (demoUser, demoPassword, FakeUsers::userJson (1, demoUser, "Demo", "User"));
    users.addUser (2, FakeUsers::userJson (2, "mira", "Mira", "Holm"));
    users.addUser (3, FakeUsers::userJson (3, "tobias", "Tobias", "Lind"));
    users.setContacts ("[" + FakeUsers::userJson (2, "mira", "Mira", "Holm") + ","
                           + FakeUsers::userJson (3, "tobias", "Tobias", "Lind") + "]");
    users.setOnline (2, true);

    projects.setProjectList (projectList);
    projects.addBranch (3, 7, "master");
    projects.addBranch (4, 8, "master");
    members.addInvitation (61, 4, 2, 1, "Want to add vocals to Harbour Lights?");
    members.addInvitation (62, 3, 1, 3, "Mix notes are in the session");
    members.addAccess (3, 7, 81, 2, "2");

    reference.setStyles (R"([{"id":1,"name":"Ambient"},{"id":2,"name":"Techno"},{"id":3,"name":"Jazz"}])");
    reference.setSkills (R"([{"id":1,"name":"Producer","children":[{"id":4,"name":"Mixing"}]},{"id":2,"name":"Vocalist"}])");
    reference.setSoftware (R"([{"id":2,"name":"Ardour","url":"","project_patterns":"*.ardour","ignored_patterns":"*.bak"},
                                {"id":3,"name":"Reaper","url":"","project_patterns":"*.rpp","ignored_patterns":"*.rpp-bak"}])");
    reference.setCountries (R"([{"id":1,"name":"Norway"},{"id":2,"name":"Sweden"}])");

    reference.addNotification (501, FakeReferenceData::notificationJson (501, "project_invitation",
        R"({"project_title":"Harbour Lights","sender_username":"mira"})", 2));
    reference.addNotification (502, FakeReferenceData::notificationJson (502, "accepted_invitation",
        R"({"project_title":"Night Drive","sender_username":"tobias"})", 3));

    service.on ("GET", "/api/media", FakeReply::json (library));
    service.on ("GET", "/api/media/tags", FakeReply::json (R"([{"id":1,"type":"genre","value":"Lo-fi","user_id":1}])"));
}
