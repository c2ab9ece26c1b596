// Revision hashing of a generated project folder next to sha256sum over the same files.
//
//     bench_revision_hashing [--size-gb N] [--keep] [folder]
//
// Without a folder it writes one of about N GB (default 2) under the temporary folder: many
// small files, a fair number of middle-sized ones and a few large ones, as a music project
// has them. It then times the client's revision hashing (the file list with one SHA-256 per
// file, on all cores, each file streamed through a small buffer) and sha256sum over the same
// files, once in one process and once split over as many processes as there are cores. All
// runs read from the page cache the generation filled. Peak memory is printed before and after
// the hashing: streamed hashing keeps it flat whatever the file sizes. For comparison it also
// times the hashing on one core.
// A generated folder is deleted at the end unless --keep is given.

#include "BenchProjectFolder.h"

#include "client/projects/RevisionFileList.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
    using namespace benchprojects;

    /** sha256sum over the files, split into the given number of processes (xargs hands each
        its share of the names, so no list is too long for a command line). */
    double timeSha256sum (const juce::Array<juce::File>& files, int processes, const juce::File& scratch)
    {
        std::vector<juce::File> lists;
        for (int p = 0; p < processes; ++p)
        {
            juce::MemoryOutputStream names;
            for (int i = p; i < files.size(); i += processes)
            {
                names << files[i].getFullPathName();
                names.writeByte (0);
            }

            lists.push_back (scratch.getChildFile ("list" + juce::String (p)));
            lists.back().replaceWithData (names.getData(), names.getDataSize());
        }

        const auto start = Clock::now();
        std::vector<pid_t> running;
        for (const auto& list : lists)
            running.push_back (spawn ({ "xargs", "-0", "-a", list.getFullPathName().toStdString(), "sha256sum" }));

        bool ok = true;
        for (auto pid : running)
            ok = waitFor (pid) && ok;

        const double seconds = secondsSince (start);

        for (const auto& list : lists)
            list.deleteFile();

        return ok ? seconds : -1.0;
    }
}

int main (int argc, char** argv)
{
    double sizeGB = 2.0;
    bool keep = false;
    juce::File folder;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--size-gb" && i + 1 < argc)
            sizeGB = juce::String (argv[++i]).getDoubleValue();
        else if (arg == "--keep")
            keep = true;
        else
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    }

    const bool generated = folder == juce::File();
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("kv-hash-bench-" + juce::String (getpid()));
    scratch.createDirectory();

    if (generated)
    {
        folder = scratch.getChildFile ("Project");
        const auto start = Clock::now();
        const auto bytes = generate (folder, (std::int64_t) (sizeGB * 1024.0 * 1024.0 * 1024.0));
        std::printf ("generated %.2f GB in %s (%.1f s)\n", (double) bytes / (1 << 30), folder.getFullPathName().toRawUTF8(),
                     secondsSince (start));
    }

    juce::Array<juce::File> files;
    std::int64_t totalBytes = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        files.add (entry.getFile());
        totalBytes += entry.getFileSize();
    }

    const double megabytes = (double) totalBytes / (1024.0 * 1024.0);
    const unsigned cores = juce::jmax (1u, std::thread::hardware_concurrency());
    std::printf ("%d files, %.0f MB, %u cores, %s\n", files.size(), megabytes, cores, OpenSSL_version (OPENSSL_VERSION));

    const long rssBefore = peakResidentKB();

    double best = 0;
    juce::String revisionHash;
    for (int run = 0; run < 3; ++run)
    {
        const auto start = Clock::now();
        const auto list = RevisionFileList::ofFolder (folder, folder, RevisionFileList::parsePatterns (".DS_Store;prjmetadata.txt"));
        revisionHash = RevisionFileList::revisionHash (list.files);
        const double seconds = secondsSince (start);

        if (list.failed())
        {
            std::printf ("revision hashing failed: %s %s\n", list.unreadableFile.toRawUTF8(), list.reason.toRawUTF8());
            return 1;
        }

        best = best == 0 ? seconds : juce::jmin (best, seconds);
    }

    const long rssAfter = peakResidentKB();

    // For comparison: one core only.
    auto timeOnce = [&folder] (int threads)
    {
        const auto start = Clock::now();
        const auto list = RevisionFileList::ofFolder (folder, folder, RevisionFileList::parsePatterns (".DS_Store;prjmetadata.txt"),
                                                      {}, threads);
        RevisionFileList::revisionHash (list.files);
        return secondsSince (start);
    };

    const double oneCore = timeOnce (1);

    const double single = timeSha256sum (files, 1, scratch);
    const double parallel = timeSha256sum (files, (int) cores, scratch);

    std::printf ("revision hashing (all cores): %8.0f MB/s  (%.2f s, best of 3; revision %s)\n",
                 megabytes / best, best, revisionHash.substring (0, 12).toRawUTF8());
    std::printf ("revision hashing (one core):  %8.0f MB/s  (%.2f s)\n", megabytes / oneCore, oneCore);
    if (single > 0)
        std::printf ("sha256sum (one process):     %8.0f MB/s  (%.2f s)\n", megabytes / single, single);
    if (parallel > 0)
        std::printf ("sha256sum (%2u processes):     %8.0f MB/s  (%.2f s)\n", cores, megabytes / parallel, parallel);
    if (parallel > 0)
        std::printf ("revision hashing is %.2f times as fast as sha256sum in %u processes\n", parallel / best, cores);
    std::printf ("peak memory: %ld MB before hashing, %ld MB after\n", rssBefore / 1024, rssAfter / 1024);

    if (! (generated && keep))
        scratch.deleteRecursively();

    return 0;
}
