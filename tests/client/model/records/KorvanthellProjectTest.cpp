/*
 * Checks how project and branch records are built from JSON replies, and how later calls change
 * them. The two helpers turn a JSON literal into a value or a project, and tables of cases compare
 * the resulting fields with the expected ones. Further tests merge a detail reply into a project,
 * replace and append branches, attach contributors and assemble a nested project list by hand. The
 * last test needs a logged-in client session and a running message loop, because an owner record
 * may be filled only after it has been handed out.
 */
#include "client/model/records/KVUser.h"
#include "client/model/records/KorvanthellProject.h"
#include "support/client/ClientSession.h"

#include <gtest/gtest.h>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace KorvanthellProjectTestFile
{

namespace
{
    juce::var parse (const char* json) { return juce::JSON::parse (json); }

    // The parsed value stays in a named variable, so the constructor receives an lvalue that lives
    // until the record is built.
    KorvanthellProject project (const char* json)
    {
        auto object = parse (json);
        return KorvanthellProject (object);
    }
}

TEST (CloudProject, ReadsItsKeysWithDefaults)
{
    // Rows fill this struct by position, so a new field must go into the same place in every row.
    struct Case
    {
        const char* json;
        // The name falls back to the "name" key only when the title reads as empty: "Song" hides
        // "ignored", while an empty title gives "N". Owner ids need 64 bits: 4294967298 is 2^32 +
        // 2 and would shrink to 2 in an int.
        int id; const char* name; const char* title; juce::int64 owner; juce::int64 room;
        int tempo; const char* description; const char* key; int software; const char* thumbnail;
        // Replies carry seconds and the record gives milliseconds, so 1450000000 becomes
        // 1450000000000, and a date sent as a string is read the same way. The rating wraps at 16
        // bits: 70000 - 65536 = 4464.
        juce::int64 createdMs, changedMs; int rating; const char* previewUrl; const char* previewName;
    };

    // A missing text key reads as a single space, but a null one reads as an empty string; the
    // preview texts are empty in both cases. Numbers sent as strings are accepted up to the first
    // character that doesn't fit, so "12x" gives 12, while an array in place of a number gives 0.
    // An object as the title reads as empty, which sends the name to its own missing key and so to
    // a space. A project takes its preview from "url" and "name" and ignores "link" and
    // "file_name".
    const std::vector<Case> cases {
        { R"({"id":7,"title":"Song","name":"ignored","room_id":"99","tempo":120,"user_id":4294967298,"opensounds":1,
              "active":1,"type":3,"closed":0,"description":"a<br />b","video_url":"v","language":2,"key":"Am",
              "software":5,"thumbnail":"http://t","mixdown":{"url":"http://m","name":"mix.mp3","link":"no"},
              "date_created":1450000000,"date_mod":"1450000100","rate":4})",
          7, "Song", "Song", 4294967298LL, 99, 120, "a<br />b", "Am", 5, "http://t", 1450000000000LL, 1450000100000LL, 4, "http://m", "mix.mp3" },
        { "{}", 0, " ", " ", 0, 0, 0, " ", " ", 0, " ", 0, 0, 0, "", "" },
        { R"({"title":"","name":"N"})", 0, "N", "", 0, 0, 0, " ", " ", 0, " ", 0, 0, 0, "", "" },
        { R"({"title":null,"name":null})", 0, "", "", 0, 0, 0, " ", " ", 0, " ", 0, 0, 0, "", "" },
        { R"({"rate":70000})", 0, " ", " ", 0, 0, 0, " ", " ", 0, " ", 0, 0, 4464, "", "" },
        { R"({"mixdown":{"link":"l","file_name":"f"}})", 0, " ", " ", 0, 0, 0, " ", " ", 0, " ", 0, 0, 0, "", "" },
        { R"({"mixdown":null,"id":"12x"})", 12, " ", " ", 0, 0, 0, " ", " ", 0, " ", 0, 0, 0, "", "" },
        { R"({"title":{"a":1},"tempo":[120]})", 0, " ", "", 0, 0, 0, " ", " ", 0, " ", 0, 0, 0, "", "" },
        { "[1,2,3]", 0, " ", " ", 0, 0, 0, " ", " ", 0, " ", 0, 0, 0, "", "" },
        { "\"project\"", 0, " ", " ", 0, 0, 0, " ", " ", 0, " ", 0, 0, 0, "", "" },
    };

    // The JSON text is appended to each check, so a failure names its row, and the remaining rows
    // still run.
    for (const auto& c : cases)
    {
        auto p = project (c.json);
        EXPECT_EQ (p.getUuid(), c.id) << c.json;
        EXPECT_EQ (p.getName(), c.name) << c.json;
        EXPECT_EQ (p.getTitle(), c.title) << c.json;
        EXPECT_EQ (p.getOwnerID(), c.owner) << c.json;
        EXPECT_EQ (p.getChatRoomID(), c.room) << c.json;
        EXPECT_EQ (p.tempo, c.tempo) << c.json;
        EXPECT_EQ (p.getDescription(), c.description) << c.json;
        EXPECT_EQ (p.getKey(), c.key) << c.json;
        EXPECT_EQ (p.softwareId, c.software) << c.json;
        EXPECT_EQ (p.getThumbnailURL(), c.thumbnail) << c.json;
        EXPECT_EQ (p.getCreationTime().toMilliseconds(), c.createdMs) << c.json;
        EXPECT_EQ (p.getChangeTime().toMilliseconds(), c.changedMs) << c.json;
        EXPECT_EQ (p.getRating(), c.rating) << c.json;
        EXPECT_EQ (p.getPrelistenURL(), c.previewUrl) << c.json;
        EXPECT_EQ (p.getPrelistenName(), c.previewName) << c.json;
        EXPECT_TRUE (p.getBranches().empty()) << c.json;
        // An empty list can't tell "no contributors" from "not fetched yet", so the flag is
        // checked beside it.
        EXPECT_FALSE (p.getContributorsWereLoaded()) << c.json;
        EXPECT_TRUE (p.getContributors (false).empty()) << c.json;
    }
}

TEST (CloudProject, PlaceholderAndBackupConstructors)
{
    // The order of the arguments picks the constructor: a number first is the id, while a text
    // first makes a backup whose number is the software id. The single text fills both name and
    // title here.
    const KorvanthellProject placeholder (12, "Demo");
    EXPECT_EQ (placeholder.getUuid(), 12);
    EXPECT_EQ (placeholder.getName(), "Demo");
    EXPECT_EQ (placeholder.getTitle(), "Demo");
    EXPECT_EQ (placeholder.active, 0);
    EXPECT_EQ (placeholder.getCreationTime().toMilliseconds(), 0);

    // A backup has no id of its own, so it keeps 0, yet it starts out active, unlike the
    // placeholder.
    const KorvanthellProject backup ("beat.als", 3);
    EXPECT_EQ (backup.getUuid(), 0);
    EXPECT_EQ (backup.getName(), "beat.als");
    EXPECT_EQ (backup.softwareId, 3);
    EXPECT_EQ (backup.active, 1);
    EXPECT_EQ (backup.type, 2);
}

TEST (CloudProject, FillResultsKeepsIdNameBranchesAndContributors)
{
    auto p = project (R"({"id":7,"title":"Song","tempo":90})");
    p.addBranch (KVBranch (1, "main"));
    // The contributor list keeps a pointer to the user and not a copy, so the user must exist for
    // as long as the list is read.
    KVUser someone;
    p.setContributors ({ { &someone, "owner" } });

    // The detail reply disagrees with the record on id and title. Only the title and tempo may
    // come through: the id stays 7 and the name stays "Song", although the name was first taken
    // from the title.
    auto detail = parse (R"({"title":"Renamed","tempo":100,"id":99})");
    p.fillResults (detail);

    EXPECT_EQ (p.getUuid(), 7);
    EXPECT_EQ (p.getName(), "Song");
    EXPECT_EQ (p.getTitle(), "Renamed");
    EXPECT_EQ (p.tempo, 100);
    EXPECT_EQ (p.getBranches().size(), 1u);
    EXPECT_EQ (p.getContributors (false).size(), 1u);
    EXPECT_EQ (p.getDescription(), " ");
}

TEST (CloudProject, AddBranchReplacesInPlaceOrAppends)
{
    // Branches are matched by id. The second branch with id 1 takes over position 0, so "remix"
    // stays at position 1, and the unknown id 3 goes to the end.
    auto p = project (R"({"id":7})");
    p.addBranch (KVBranch (parse (R"({"id":1,"version_name":"main"})")));
    p.addBranch (KVBranch (parse (R"({"id":2,"version_name":"remix"})")));

    // Name, preview and revisions all differ from the stored branch, which shows that the whole
    // branch is replaced and not just its name.
    KVBranch updated (parse (R"({"id":1,"version_name":"main v2","mixdown":{"link":"l","file_name":"f"}})"));
    updated.addRevision (GenericProject (parse (R"({"id":30})"), 7));
    p.addBranch (updated);

    ASSERT_EQ (p.getBranches().size(), 2u);
    EXPECT_EQ (p.getBranches()[0].getName(), "main v2");
    EXPECT_EQ (p.getBranches()[0].getRevisions().size(), 1);
    // A branch reads its preview address from "link", where a project reads "url".
    EXPECT_EQ (p.getBranches()[0].getPrelistenURL(), "l");
    EXPECT_EQ (p.getBranches()[1].getName(), "remix");

    p.addBranch (KVBranch (3, "third"));
    EXPECT_EQ (p.getBranches().size(), 3u);
    EXPECT_EQ (p.getBranches().back().getID(), 3);

    // Copies carry the branches and the contributors, sharing the user records.
    KVUser someone;
    p.setContributors ({ { &someone, "mixer" } });
    KorvanthellProject copy (p);
    EXPECT_EQ (copy.getBranches().size(), 3u);
    ASSERT_EQ (copy.getContributors (false).size(), 1u);
    EXPECT_EQ (copy.getContributors (false)[0].first, &someone);
    EXPECT_TRUE (copy.getContributorsWereLoaded());

    // Setting the record's own list only marks it loaded.
    auto fresh = project ("{}");
    // The list is empty here, so an empty list counts as loaded too.
    fresh.setContributors (fresh.getContributors (false));
    EXPECT_TRUE (fresh.getContributorsWereLoaded());
}

TEST (Branch, ReadsItsKeysWithDefaults)
{
    // The user id is 64 bits wide: 8589934592 is 2^33 and would become 0 in an int.
    struct Case { const char* json; int id, project; const char* name; juce::int64 user; const char* url; const char* previewName; };
    // The preview comes from "link" and "file_name", and the "url" beside them is ignored. A
    // fractional number in a string is cut, not rounded: "4.7" gives 4. As with projects, a
    // missing name is a space and a null name is empty.
    const std::vector<Case> cases {
        { R"({"id":4,"project_id":7,"version_name":"main","user_id":"8589934592","mixdown":{"link":"l","file_name":"f","url":"no"}})",
          4, 7, "main", 8589934592LL, "l", "f" },
        { "{}", 0, 0, " ", 0, "", "" },
        { R"({"mixdown":{}})", 0, 0, " ", 0, "", "" },
        { R"({"mixdown":null,"version_name":null})", 0, 0, "", 0, "", "" },
        { R"({"id":"4.7"})", 4, 0, " ", 0, "", "" },
        { "[true]", 0, 0, " ", 0, "", "" },
    };

    for (const auto& c : cases)
    {
        const KVBranch branch (parse (c.json));
        EXPECT_EQ (branch.getID(), c.id) << c.json;
        EXPECT_EQ (branch.getProjectID(), c.project) << c.json;
        EXPECT_EQ (branch.getName(), c.name) << c.json;
        EXPECT_EQ (branch.getUserID(), c.user) << c.json;
        EXPECT_EQ (branch.getPrelistenURL(), c.url) << c.json;
        EXPECT_EQ (branch.getPrelistenName(), c.previewName) << c.json;
        EXPECT_TRUE (branch.getRevisions().isEmpty()) << c.json;
    }

    // This constructor knows only an id and a name, so the project id is 0 until it is set.
    KVBranch named (5, "dev");
    EXPECT_EQ (named.getProjectID(), 0);
    EXPECT_EQ (named.getUserID(), 0);
    EXPECT_EQ (named.getPrelistenURL(), "");
    named.setProjectID (9);
    EXPECT_EQ (named.getProjectID(), 9);

    // Adding the same revision twice gives two entries: revisions are appended without comparing
    // ids, unlike the branches of a project.
    const GenericProject revision (parse (R"({"id":1})"), 9);
    named.addRevision (revision);
    named.addRevision (revision);
    EXPECT_EQ (named.getRevisions().size(), 2);
    EXPECT_EQ (named.getRevisions()[1].getID(), 1);
}

TEST (CloudProject, TheNestedProjectListBuildsBranchesWithRevisions)
{
    // The second branch has an object where a list of revisions belongs, and the second project
    // has a string where its branches belong. Both must end up empty without disturbing their
    // neighbours.
    const auto reply = parse (R"([{"id":7,"title":"Song","branches":[
        {"id":1,"version_name":"main","revisions":[{"id":10,"commit_date":5},{"id":11}]},
        {"id":2,"version_name":"alt","revisions":{"not":"a list"}}]},
        {"id":8,"title":"Other","branches":"none"}])");

    std::vector<KorvanthellProject> projects;
    // The array pointer is used unchecked, which holds only because the literal above is an array.
    for (auto element : *reply.getArray())
    {
        KorvanthellProject p (element);
        // getArray gives null for a value that is not an array, and also for a missing key, so one
        // test covers both.
        if (auto* branches = element["branches"].getArray())
            for (const auto& b : *branches)
            {
                KVBranch branch (b);
                // The revision entries carry no project id, so the id of the enclosing project is
                // passed along.
                if (auto* revisions = b["revisions"].getArray())
                    for (const auto& r : *revisions)
                        branch.addRevision (GenericProject (r, p.getUuid()));
                p.addBranch (branch);
            }
        // The vector stores a copy, so the branches have to be added before this point.
        projects.push_back (p);
    }

    ASSERT_EQ (projects.size(), 2u);
    ASSERT_EQ (projects[0].getBranches().size(), 2u);
    // Two revisions were added by hand and two are found, so the branch constructor does not read
    // the nested list itself; otherwise there would be four.
    EXPECT_EQ (projects[0].getBranches()[0].getRevisions().size(), 2);
    EXPECT_EQ (projects[0].getBranches()[0].getRevisions()[0].getProjectID(), 7);
    EXPECT_EQ (projects[0].getBranches()[1].getRevisions().size(), 0);
    EXPECT_TRUE (projects[1].getBranches().empty());
}

TEST (CloudProject, TheOwnerComesFromTheUserCache)
{
    // The session must be logged in first, as user 4, since the first check compares an owner with
    // that user. User 9 is added to the session's users so that its record can be found.
    kvtest::ClientSession session;
    ASSERT_TRUE (session.logIn ("jdoe", 4));
    session.users.addUser (9, FakeUsers::userJson (9, "owner"));

    auto own = project (R"({"id":1,"user_id":4})");
    // Pointers are compared: the user's own project hands out the very same record, not an equal
    // one.
    EXPECT_EQ (own.getOwner(), UserInfoManager::getInstance()->GetSelf());

    auto other = project (R"({"id":2,"user_id":9})");
    auto* owner = other.getOwner();
    ASSERT_NE (owner, nullptr);
    // The owner record may still be unfilled when it is returned, so the message loop runs until
    // the id arrives. The pointer is checked for null first because the condition reads through
    // it.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return owner->GetId() == 9; }));
    EXPECT_EQ (owner->GetUserNik(), "owner");
}

} // namespace KorvanthellProjectTestFile
