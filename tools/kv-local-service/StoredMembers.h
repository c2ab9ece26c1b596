#pragma once

// The people of projects as the local service keeps them: members with their roles, the
// invitations sent and received, and who may read or write each branch.
//     GET    /api/projects/{p}/contributors          the members: [{"id": user, "type": role}]
//     PUT    /api/projects/{p}/members/{u}/type      {"type": role}: "master", "editor",
//                                                    "collaborator" or "viewer"
//     GET    /api/invitations                        the invitations the person sent or holds
//     POST   /api/projects/{p}/invitations           form message=..&applicants[i]=..&type=..
//     POST   /api/projects/{p}/invitations/{i}       accepts: the person joins the project
//     DELETE /api/projects/{p}/invitations/{i}       declines
//     POST   /api/projects/{p}/branches/{b}/pull-request   form user_id=..
//     GET, PUT, POST, DELETE /api/projects/{p}/branches/{b}/access   the branch's access entries
// The members are kept with the projects (StoredProjects); a project the store does not have
// gets the not-found reply.

#include "LocalStore.h"
#include "StoredFiles.h"

class StoredMembers
{
public:
    StoredMembers (FakeService& service, LocalStore& store, StoredFiles& files);

    static void createTables (LocalStore& store);

    static void addMember (LocalStore& store, juce::int64 project, juce::int64 user, const juce::String& role);
    static juce::int64 addInvitation (LocalStore& store, juce::int64 id, juce::int64 project, juce::int64 from, juce::int64 to,
                                      const juce::String& message, const juce::String& role, juce::int64 sent);
    static void addAccess (LocalStore& store, juce::int64 project, juce::int64 branch, juce::int64 user, const juce::String& level);

private:
    LocalStore& store;
    StoredFiles& files;
};
