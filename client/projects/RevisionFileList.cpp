#include "client/projects/RevisionFileList.h"

#include "client/library/MediaLibManager.h"
#include "client/projects/KVSha256.h"
#include "platform/KVFolderWalk.h"
#include "platform/KVUtf8.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace
{
    struct Candidate
    {
        juce::File file;
        juce::String relativePath;
        std::string sortKey;     // the relative path's UTF-8 bytes
        juce::int64 sizeHint = 0;
        KVSha256::FileDigest digest;
    };

    /** How often the caller is asked whether to go on while the files are hashed. */
    constexpr int pollIntervalMs = 40;
}

juce::StringArray RevisionFileList::parsePatterns (const juce::String& text)
{
    juce::StringArray patterns;
    patterns.addTokens (text, ";,", "\"'");
    patterns.trim();
    patterns.removeEmptyStrings();
    return patterns;
}

bool RevisionFileList::matchesAny (const juce::String& fileName, const juce::StringArray& patterns)
{
    for (const auto& pattern : patterns)
        if (fileName.matchesWildcard (pattern, true))
            return true;

    return false;
}

juce::var RevisionFileList::makeEntry (const juce::String& hash, const juce::File& file, const juce::String& relativePath,
                                       juce::int64 size)
{
    const auto extension = file.getFileExtension();

    auto* entry = new juce::DynamicObject();
    entry->setProperty ("hash", hash);
    entry->setProperty ("extension", extension);
    entry->setProperty ("relative_path", relativePath);
    entry->setProperty ("size", size);
    entry->setProperty ("content-type", MediaLibManager::getContentType (extension));
    return juce::var (entry);
}

juce::String RevisionFileList::revisionHash (const juce::var& files)
{
    const auto text = juce::JSON::toString (files, false);
    const char* utf8 = text.toRawUTF8();
    return KVSha256::hexOf (utf8, std::strlen (utf8));
}

RevisionFileList::Result RevisionFileList::ofFile (const juce::File& file)
{
    Result result;
    const auto digest = KVSha256::ofFile (file);

    if (! digest.ok)
    {
        result.unreadableFile = file.getFileName();
        result.reason = digest.error;
        return result;
    }

    juce::Array<juce::var> list;
    list.add (makeEntry (digest.hex, file, file.getFileName(), digest.size));
    result.files = juce::var (list);
    return result;
}

RevisionFileList::Result RevisionFileList::ofFolder (const juce::File& folder, const juce::File& root,
                                                     const juce::StringArray& skipPatterns, const Poll& poll, int threads,
                                                     DeadLinks deadLinks)
{
    Result result;

    std::vector<Candidate> files;

    // A pull's staging folder holds the pull's files, never the revision's: of a pull into this
    // folder or into one inside it, also where a killed pull left them; the walk passes over it.
    // A link to a folder is not entered; a link to a file is told, and described by the file.
    KVFolderWalk::Options options;
    options.whatToLookFor = juce::File::findFiles;
    options.recursive = true;
    options.listLinks = true;

    // A name that is not UTF-8 cannot be described by a path that names it: a revision that
    // left that file out would describe a folder that is not whole, so its list fails with the
    // reason. A pull's comparison passes it over: it can be no file of a revision, and the pull
    // neither moves nor replaces it.
    std::optional<std::pair<juce::String, juce::String>> unreadableName;
    if (deadLinks == DeadLinks::failTheList)
        options.onUnreadableName = [&] (const juce::String& at, const std::string& rawName, bool)
        {
            const auto shown = KVUtf8::shownName (rawName.data(), rawName.size());
            if (! unreadableName.has_value() && ! matchesAny (shown, skipPatterns))
                unreadableName.emplace (juce::File (at).getChildFile (shown).getRelativePathFrom (root),
                                        KVUtf8::unreadableName (at, rawName));
        };

    KVFolderWalk::walk (folder, options, [&] (const KVFolderWalk::Entry& entry)
    {
        const auto& file = entry.file;

        // Only a file's own name counts: a file inside a folder whose name matches is listed.
        if (matchesAny (file.getFileName(), skipPatterns))
            return true;

        auto size = entry.size;
        if (entry.isLink)
        {
            struct stat target;
            const bool leads = ::stat (file.getFullPathName().toRawUTF8(), &target) == 0;
            if (leads && ! S_ISREG (target.st_mode))
                return true;
            if (! leads && deadLinks == DeadLinks::passOver)
                return true;
            size = leads ? (juce::int64) target.st_size : 0;
        }

        Candidate candidate;
        candidate.file = file;
        candidate.relativePath = file.getRelativePathFrom (root);
        candidate.sortKey = candidate.relativePath.toStdString();
        candidate.sizeHint = size;
        files.push_back (std::move (candidate));
        return true;
    });

    if (unreadableName.has_value())
    {
        result.unreadableFile = unreadableName->first;
        result.reason = unreadableName->second;
        result.nameNotUtf8 = true;
        return result;
    }

    // std::string compares its bytes as unsigned values, which orders UTF-8 by code point.
    std::sort (files.begin(), files.end(), [] (const Candidate& a, const Candidate& b) { return a.sortKey < b.sortKey; });

    if (poll && ! poll (files.empty() ? juce::String() : files.front().file.getFileName()))
    {
        result.cancelled = true;
        return result;
    }

    if (files.empty())
        return result;

    // The largest files start first, so one big file does not leave the other cores idle at
    // the end.
    std::vector<size_t> schedule (files.size());
    for (size_t i = 0; i < schedule.size(); ++i)
        schedule[i] = i;
    std::stable_sort (schedule.begin(), schedule.end(), [&files] (size_t a, size_t b) { return files[a].sizeHint > files[b].sizeHint; });

    std::atomic<size_t> next { 0 };
    std::atomic<size_t> lastStarted { 0 };
    std::atomic<bool> stop { false };
    std::mutex doneLock;
    std::condition_variable doneSignal;
    size_t finished = 0;

    auto work = [&]
    {
        for (;;)
        {
            const size_t slot = next.fetch_add (1);
            if (slot >= schedule.size() || stop.load())
                break;

            auto& candidate = files[schedule[slot]];
            lastStarted.store (schedule[slot]);
            candidate.digest = KVSha256::ofFile (candidate.file, &stop);

            std::lock_guard<std::mutex> guard (doneLock);
            ++finished;

            // One unreadable file decides the outcome; the others need not be read.
            if (! candidate.digest.ok)
                stop.store (true);

            doneSignal.notify_all();
        }
    };

    const int cores = threads > 0 ? threads : (int) juce::jmax (1u, std::thread::hardware_concurrency());
    const size_t workerCount = juce::jmin ((size_t) cores, files.size());

    std::vector<std::thread> workers;
    workers.reserve (workerCount);
    for (size_t i = 0; i < workerCount; ++i)
        workers.emplace_back (work);

    {
        std::unique_lock<std::mutex> guard (doneLock);
        while (finished < files.size() && ! stop.load())
        {
            doneSignal.wait_for (guard, std::chrono::milliseconds (pollIntervalMs));

            if (poll && finished < files.size() && ! stop.load())
            {
                const auto current = files[lastStarted.load()].file.getFileName();
                guard.unlock();
                const bool goOn = poll (current);
                guard.lock();

                if (! goOn)
                {
                    result.cancelled = true;
                    stop.store (true);
                }
            }
        }
    }

    for (auto& worker : workers)
        worker.join();

    if (result.cancelled)
        return result;

    // The first unreadable file in list order is the one named, whichever thread met it first.
    for (const auto& candidate : files)
    {
        if (! candidate.digest.ok && candidate.digest.error != "cancelled" && candidate.digest.error.isNotEmpty())
        {
            result.unreadableFile = candidate.relativePath;
            result.reason = candidate.digest.error;
            return result;
        }
    }

    juce::Array<juce::var> list;
    list.ensureStorageAllocated ((int) files.size());
    for (const auto& candidate : files)
        list.add (makeEntry (candidate.digest.hex, candidate.file, candidate.relativePath, candidate.digest.size));

    result.files = juce::var (list);
    return result;
}
