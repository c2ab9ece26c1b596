// The pull of a generated revision from the fake service on loopback, next to curl fetching
// the same files from the same service in the same run.
//
//     bench_revision_pull [--size-gb N] [--keep]
//
// It writes a project folder of about N GB (default 1) of mixed file sizes under the temporary
// folder, serves every file from the fake service's storage (streamed from disk) and the
// revision's file list on the revision path, and pulls the revision into an empty folder with
// the client's pull task: every file downloaded, seven at once at most, each checked against
// its SHA-256 as it is written, and the revision recorded. Then curl fetches the same
// addresses into another folder, seven at once as well (--parallel-max 7). Both read from the
// page cache the generation filled. The resident memory of the process is sampled during the
// pull: streaming to disk while hashing keeps it flat whatever the file sizes.
// Run it under a display (xvfb-run) since the task has a row in the task panel.

#include "BenchProjectFolder.h"

#include "client/comm/KVNotificationCenter.h"
#include "client/model/UserInfoManager.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/ProjectPushPullTask.h"
#include "client/net/Web.h"
#include "client/projects/ProjectManager.h"
#include "client/projects/RevisionFileList.h"
#include "support/client/FakeService.h"
#include "support/client/FakeUsers.h"
#include "support/XvfbAtoms.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <fstream>

namespace
{
    using namespace benchprojects;

    struct Quiet : public KVAlertPresenter, public KVNotificationCenter::Presenter
    {
        void showMessage (juce::MessageBoxIconType, const juce::String&, const juce::String&) override {}
        int ask (juce::MessageBoxIconType, const juce::String&, const juce::String&, const juce::StringArray&) override { return 0; }
        void display (const juce::String&, const juce::String&, const juce::String&, juce::int64) override {}
    };

    struct Heard : public juce::ActionListener
    {
        void actionListenerCallback (const juce::String& message) override { heard.add (message); }
        juce::StringArray heard;
    };

    long residentKB()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * (sysconf (_SC_PAGESIZE) / 1024);
    }

    juce::int64 folderBytes (const juce::File& folder)
    {
        juce::int64 total = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            total += entry.getFileSize();
        return total;
    }
}

int main (int argc, char** argv)
{
    double sizeGb = 1.0;
    bool keep = false;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        if (argument == "--size-gb" && i + 1 < argc)
            sizeGb = juce::String (argv[++i]).getDoubleValue();
        else if (argument == "--keep")
            keep = true;
    }

    std::signal (SIGPIPE, SIG_IGN);
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kv-pull-bench");
    scratch.deleteRecursively();
    const auto home = scratch.getChildFile ("home");
    const auto source = scratch.getChildFile ("source");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    kvtest::createWindowManagerAtoms();   // the bare X server of xvfb-run has no window manager
    juce::ScopedJuceInitialiser_GUI framework;
    WEB::globalInit();

    std::printf ("Generating %.1f GB of mixed file sizes...\n", sizeGb);
    std::fflush (stdout);
    generate (source, (std::int64_t) (sizeGb * (1 << 30)));

    const auto list = RevisionFileList::ofFolder (source, source, {}).files;
    const int count = list.size();
    const auto bytes = folderBytes (source);

    FakeService service;
    setenv ("KORVANTHELL_SITE", service.site().c_str(), 1);
    FakeUsers users (service);
    users.addAccount ("bench", "secret", FakeUsers::userJson (1, "bench"));
    if (! UserInfoManager::getInstance()->TryLogIn ("bench", "secret"))
    {
        std::printf ("The login at the fake service failed.\n");
        return 1;
    }

    // The storage streams each file from disk under its content hash.
    std::map<std::string, std::string> byHash;
    juce::Array<juce::var> files;
    for (const auto& entry : *list.getArray())
    {
        const auto hash = entry["hash"].toString().toStdString();
        byHash[hash] = source.getChildFile (entry["relative_path"].toString()).getFullPathName().toStdString();

        auto* object = new juce::DynamicObject();
        object->setProperty ("path", entry["relative_path"]);
        object->setProperty ("url", juce::String (service.storageUrl ("bench/" + hash)));
        object->setProperty ("size", entry["size"]);
        object->setProperty ("hash", entry["hash"]);
        files.add (juce::var (object));
    }

    service.on ("GET", R"(/storage/bench/(\w+))", [&byHash] (const FakeRequest& request)
    {
        const auto found = byHash.find (request.pathMatches.at (0));
        return found != byHash.end() ? FakeReply::file (found->second) : FakeReply::withStatus (404);
    });

    auto* revision = new juce::DynamicObject();
    revision->setProperty ("id", 10);
    revision->setProperty ("version_id", 7);
    revision->setProperty ("software_id", 0);
    revision->setProperty ("hash", RevisionFileList::revisionHash (list));
    revision->setProperty ("files", files);
    auto* reply = new juce::DynamicObject();
    reply->setProperty ("success", true);
    reply->setProperty ("revision", juce::var (revision));
    service.on ("GET", "/api/projects/3/branches/7/10", FakeReply::json (juce::JSON::toString (juce::var (reply)).toStdString()));

    Quiet quiet;
    KVAlertPresenter::install (&quiet);
    KVNotificationCenter::install (&quiet);
    ProjectManager::setProjectListWaitMs (0);
    Heard heard;
    ProjectManager::getInstance()->addActionListener (&heard);

    // The pull.
    const auto pulled = scratch.getChildFile ("pulled");
    const long residentBefore = residentKB();
    long residentMost = residentBefore;

    const auto pullStart = Clock::now();
    GenericProject pulledRevision (pulled, 3, 10, 0, 7, "h");
    new ProjectPushPullTask (pulledRevision, pulled.getFullPathName(), false, false, nullptr, -1);

    while (! heard.heard.contains ("RevisionJustPulled"))
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        residentMost = std::max (residentMost, residentKB());
        if (secondsSince (pullStart) > 600)
        {
            std::printf ("The pull did not end within ten minutes.\n");
            return 1;
        }
    }
    const double pullSeconds = secondsSince (pullStart);
    const bool complete = folderBytes (pulled) == bytes;

    // curl over the same addresses, seven at once.
    const auto fetched = scratch.getChildFile ("curl");
    fetched.createDirectory();
    const auto config = scratch.getChildFile ("curl.config");
    {
        juce::FileOutputStream out (config);
        int index = 0;
        for (const auto& file : files)
            out << "url = \"" << file["url"].toString() << "\"\noutput = \""
                << fetched.getChildFile ("f" + juce::String (index++)).getFullPathName() << "\"\n";
    }

    const auto curlStart = Clock::now();
    const bool curlOk = waitFor (spawn ({ "curl", "--silent", "--no-progress-meter", "--fail", "--parallel", "--parallel-max", "7",
                                          "--config", config.getFullPathName().toStdString() }));
    const double curlSeconds = secondsSince (curlStart);

    const double megabytes = (double) bytes / (1 << 20);
    std::printf ("\n%d files, %.0f MB\n", count, megabytes);
    std::printf ("client pull:  %7.2f s  %8.1f MB/s  (all files arrived and matched: %s)\n", pullSeconds,
                 megabytes / pullSeconds, complete ? "yes" : "NO");
    std::printf ("curl -Z 7:    %7.2f s  %8.1f MB/s  (%s)\n", curlSeconds, megabytes / curlSeconds, curlOk ? "ok" : "FAILED");
    std::printf ("pull / curl:  %.2f of curl's speed\n", curlSeconds / pullSeconds);
    std::printf ("resident memory during the pull: %ld MB before, %ld MB at most (+%ld MB)\n", residentBefore / 1024,
                 residentMost / 1024, (residentMost - residentBefore) / 1024);

    ProjectManager::getInstance()->removeActionListener (&heard);
    ProjectManager::deleteInstance();
    KVAlertPresenter::install (nullptr);
    KVNotificationCenter::install (nullptr);

    if (! keep)
        scratch.deleteRecursively();
    return complete && curlOk ? 0 : 1;
}
