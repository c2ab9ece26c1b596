#pragma once

// The projects of the local service's demo: the demo user's own projects with branches and
// revisions whose files lie in the storage (a pull writes them and their hashes check), and
// public projects with cover pictures for Browse.
//     GET /api/projects/?full_info=1             own projects, branches and revisions
//     GET /api/projects/{p}                      a project's details
//     GET /api/projects/{p}/contributors         its members and their roles
//     GET /api/projects/{p}/branches/{b}         the branch's revisions
//     GET /api/projects/{p}/branches/{b}/{r}     a revision with its files ("?stems=1": its stems)
//     GET /api/new-projects[?query], /api/projects/os   public projects
// The paths of pushes, branches and members stay those of the fake service.

#include "support/client/FakeService.h"

#include <memory>
#include <string>
#include <vector>

class DemoProjects
{
public:
    explicit DemoProjects (FakeService& service);

    struct File { std::string path, bytes; };

    /** The files of a demo revision (empty for one the demo does not hold). */
    std::vector<File> filesOf (long long revisionId) const;

    /** The revision hash the client computes for a folder holding exactly these files. */
    static std::string revisionHash (const std::vector<File>& files);

    /** The public project the demo user contributes to, and its conversation. */
    static constexpr long long sharedPublicProject = 42, sharedPublicRoom = 73;

private:
    struct State;
    std::shared_ptr<State> state;
};
