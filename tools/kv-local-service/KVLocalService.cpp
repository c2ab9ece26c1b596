/*
 * Starts the local service: fills a new store with the demo content, then sets up the users and
 * reference lists.
 */
#include "KVLocalService.h"

#include "DemoAssets.h"
#include "DemoLibrary.h"
#include "DemoPeople.h"
#include "DemoProjects.h"

KVLocalService::KVLocalService (const juce::File& database, int port)
    : service (port), store (database),
      files (service, database == juce::File() ? juce::File() : StoredFiles::folderBeside (database))
{
    // The fake service keeps every request for the tests to look at; a service that runs for
    // whole sessions lets each go once it is answered, or every upload would stay in memory.
    service.beforeEachReply ([this] (const FakeRequest&) { service.clearRequests(); });

    // One transaction holds the demo content and the mark that it is there. If the process dies
    // before COMMIT, the database keeps neither, and the next start seeds again.
    if (store.needsSeeding())
    {
        const auto held = store.hold();
        store.run ("BEGIN");
        DemoProjects::seed (store, files);
        DemoPeople::seed (store, files);
        DemoLibrary::seed (store, files, DemoPeople::demoId);

        // The music programs, each with its icon.
        StoredSoftware::add (store, 2, "Ardour", demo::storePicture (files, "software-ardour", juce::Colour (0xffc0392b), juce::Colour (0xff2c3e50), 2),
                             "*.ardour", "*.bak;*.pending");
        // Ids 2 and 3 are the ones DemoProjects gives its projects as software.
        StoredSoftware::add (store, 3, "Reaper", demo::storePicture (files, "software-reaper", juce::Colour (0xff27ae60), juce::Colour (0xff16a085), 3),
                             "*.rpp", "*.rpp-bak");
        store.markSeeded();
        store.run ("COMMIT");
    }

    // Outside the block above, because users and reference lists are not part of the seeded store
    // and are set again on every start.
    DemoPeople::addUsers (users, files, demoUser, demoPassword);
    reference.setStyles (R"([{"id":1,"name":"Ambient"},{"id":2,"name":"Techno"},{"id":3,"name":"Jazz"},{"id":4,"name":"Lo-fi"}])");
    reference.setSkills (R"([{"id":1,"title":"Producer","children":[{"id":4,"title":"Mixing"},{"id":5,"title":"Mastering"}]},{"id":2,"title":"Vocalist"},{"id":3,"title":"Guitarist"}])");
    reference.setCountries (R"([{"id":1,"name":"Norway"},{"id":2,"name":"Sweden"}])");
}

juce::File KVLocalService::defaultDatabase()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An unset, empty or relative XDG_DATA_HOME does not count as absolute, so ~/.local/share is
    // used instead.
    const auto base = juce::File::isAbsolutePath (xdg) ? juce::File (xdg)
                                                       : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("korvanthell").getChildFile ("local-service.sqlite");
}
