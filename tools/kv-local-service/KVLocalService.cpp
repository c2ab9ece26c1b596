#include "KVLocalService.h"

#include "DemoAssets.h"

#include <tuple>

KVLocalService::KVLocalService (int port) : service (port)
{
    people = std::make_unique<DemoPeople> (service, users, members, reference, chat, demoUser, demoPassword);

    // The branches the fake service lists, and the demo's revisions, which a push of an
    // unchanged folder finds again.
    projects.addBranch (3, 7, "master");
    projects.addBranch (3, 9, "strings");
    projects.addBranch (4, 8, "master");
    for (const auto& [project, branch, revision] : { std::tuple<long long, long long, long long> { 3, 7, 11 }, { 3, 7, 12 },
                                                     { 3, 9, 14 }, { 4, 8, 21 }, { 4, 8, 22 } })
        projects.addRevision (DemoProjects::revisionHash (demoProjects.filesOf (revision)), project, revision, branch);

    reference.setStyles (R"([{"id":1,"name":"Ambient"},{"id":2,"name":"Techno"},{"id":3,"name":"Jazz"},{"id":4,"name":"Lo-fi"}])");
    reference.setSkills (R"([{"id":1,"title":"Producer","children":[{"id":4,"title":"Mixing"},{"id":5,"title":"Mastering"}]},{"id":2,"title":"Vocalist"},{"id":3,"title":"Guitarist"}])");

    // The music programs, each with its icon ("url").
    const auto ardourIcon = demo::storePicture (service, "software-ardour", juce::Colour (0xffc0392b), juce::Colour (0xff2c3e50), 2);
    const auto reaperIcon = demo::storePicture (service, "software-reaper", juce::Colour (0xff27ae60), juce::Colour (0xff16a085), 3);
    reference.setSoftware (R"([{"id":2,"name":"Ardour","url":")" + ardourIcon + R"(","project_patterns":"*.ardour","ignored_patterns":"*.bak;*.pending"},
                                {"id":3,"name":"Reaper","url":")" + reaperIcon + R"(","project_patterns":"*.rpp","ignored_patterns":"*.rpp-bak"}])");
    reference.setCountries (R"([{"id":1,"name":"Norway"},{"id":2,"name":"Sweden"}])");
}
