// Syncs a library of many items from the fake service on loopback into an empty database and
// a fresh library folder, then syncs again with nothing changed. Beside each sync it times the
// floor every sync stands on: the same "/media" reply fetched and parsed alone.

#include "client/library/KVMediaLibFile.h"
#include "client/library/MediaLibManager.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/KVJson.h"
#include "client/net/Web.h"
#include "support/client/ClientSession.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace
{
    /** The user's folder with folders of 1000 files each, items in all. */
    std::string libraryOf (int items)
    {
        std::string json = R"([{"id":1,"type":"folder","name":"User","owner":1,"content":[)";
        // One counter numbers folders and files alike, starting clear of the user folder's id 1,
        // so no id occurs twice.
        int id = 10;

        // Rounds the folder count up: 2500 items give folders 0, 1 and 2, and the inner loop's
        // second condition ends the last one after 500 files.
        for (int folder = 0; folder * 1000 < items; ++folder)
        {
            if (folder > 0)
                json += ",";
            json += R"({"id":)" + std::to_string (id++) + R"(,"type":"folder","owner":1,"name":"Folder )"
                  + std::to_string (folder) + R"(","content":[)";

            for (int i = 0; i < 1000 && folder * 1000 + i < items; ++i)
            {
                if (i > 0)
                    json += ",";
                // Hash and size are the same for every file and names repeat from folder to
                // folder, so only the id tells all files apart. Tag 1 is the one the tags reply in
                // main defines.
                json += R"({"id":)" + std::to_string (id++) + R"(,"type":"file","owner":1,"rating":3,"tags":[1],)"
                      + R"("hash":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef","size":123456,)"
                      + R"("name":"Sample )" + std::to_string (i) + R"(.wav","created":"2020-01-01","modified":"2020-01-02"})";
            }
            json += "]}";
        }

        return json + "]}]";
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    // Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so a later
    // reading includes all earlier work.
    long peakMegabytes()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return usage.ru_maxrss / 1024;
    }

    // Needs the session logged in, since it sends the Api credentials. The clock stops before the
    // parsed reply is freed; -1 marks a reply that is not an array.
    double fetchAndParseOnly()
    {
        const auto start = std::chrono::steady_clock::now();
        const auto reply = KVJson::parse (WEB::GET (URL_BASE() + "/media", Api::username(), Api::password(), 30));
        const double seconds = secondsSince (start);
        return reply.isArray() ? seconds : -1.0;
    }
}

int main (int argc, char** argv)
{
    // Text that is not a number becomes 0 in atoi and is raised to 1, so the library has at least
    // one file.
    const int items = argc > 1 ? std::max (1, std::atoi (argv[1])) : 100000;

    juce::ScopedJuceInitialiser_GUI framework;
    WEB::globalInit();

    kvtest::ClientSession session;
    if (! session.logIn ("bench", 1))
    {
        std::fprintf (stderr, "login against the fake service failed\n");
        return 1;
    }

    // The reply is built here, before any clock starts and before the first memory reading, so its
    // cost stays out of the sync times.
    session.service.on ("GET", "/api/media", FakeReply::json (libraryOf (items)));
    session.service.on ("GET", "/api/media/tags", FakeReply::json (R"([{"id":1,"type":"genre","value":"rock","user_id":1}])"));

    auto* service = MediaLibManager::getInstance();
    service->getDatabase()->setUploadMedia (false);
    const long before = peakMegabytes();

    auto start = std::chrono::steady_clock::now();
    service->syncMediaLibWithServer();
    const double first = secondsSince (start);
    const int synced = service->getMediaLib (false, false).size();

    // The service still serves the same reply, and the database keeps what the first sync left.
    start = std::chrono::steady_clock::now();
    service->syncMediaLibWithServer();
    const double again = secondsSince (start);

    const double floor = fetchAndParseOnly();

    std::printf ("items synced:                   %d (%d files asked for)\n", synced, items);
    std::printf ("first sync, empty database:     %.2f s, %.0f items/s\n", first, synced / first);
    std::printf ("re-sync without changes:        %.2f s, %.0f items/s\n", again, synced / again);
    // With a first sync of 6 s and a floor of 2 s this prints 3.0x.
    std::printf ("fetch and parse of the reply:   %.2f s (first sync %.1fx, re-sync %.1fx of it)\n",
                 floor, first / floor, again / floor);
    // Read after the floor run, so this peak covers that parse as well as both syncs.
    std::printf ("peak memory:                    %ld MB (%ld MB before the first sync)\n", peakMegabytes(), before);
    return 0;
}
