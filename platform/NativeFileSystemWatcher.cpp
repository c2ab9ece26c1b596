#include "platform/NativeFileSystemWatcher.h"

#include "platform/KVFolderWalk.h"
#include "platform/KVUtf8.h"

#include <atomic>
#include <cstring>
#include <map>
#include <optional>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

NativeFileSystemWatcher* NativeFileSystemWatcher::instance = nullptr;
std::mutex NativeFileSystemWatcher::singletonLock;

namespace
{
    constexpr uint32_t watchedEvents = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB
                                     | IN_DELETE_SELF | IN_ONLYDIR;
}

namespace
{
    bool isWithin (const juce::String& path, const juce::String& folder)
    {
        return path == folder || path.startsWith (folder + "/");
    }

    bool isWithinAny (const juce::String& path, const juce::StringArray& folders)
    {
        for (const auto& folder : folders)
            if (isWithin (path, folder))
                return true;
        return false;
    }
}

/** One inotify instance with its reader thread. Its roots change in place: the watches of the
    folders that stay are never dropped, so no change made while the roots change goes untold. */
struct NativeFileSystemWatcher::Stream
{
    /** What a posted batch still needs once it reaches the message thread. */
    struct Delivery
    {
        std::atomic<bool> live { true };
        std::mutex rootsLock;
        juce::StringArray roots;
    };

    Stream (const juce::StringArray& paths, std::shared_ptr<BatchHandler> target)
        : handler (std::move (target))
    {
        fd = inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);
        wake = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (fd < 0 || wake < 0)
            return;

        setRoots (paths);
        reader = std::thread ([this] { run(); });
    }

    /** Watches the given folders from now on. Roots that stay keep their watches; folders that
        no root holds any more lose theirs, and their changes still on the way are dropped. A
        root that was missing before is watched once it is there. */
    void setRoots (const juce::StringArray& paths)
    {
        std::lock_guard<std::mutex> guard (foldersLock);

        {
            std::lock_guard<std::mutex> rootsGuard (delivery->rootsLock);
            delivery->roots = paths;
        }

        for (auto folder = folders.begin(); folder != folders.end();)
        {
            if (! isWithinAny (folder->second, paths))
            {
                inotify_rm_watch (fd, folder->first);
                folder = folders.erase (folder);
            }
            else
            {
                ++folder;
            }
        }

        for (const auto& path : paths)
            if (! isWatched (path))
                watchTree (juce::File (path));

        numWatches = (int) folders.size();
    }

    bool isWatched (const juce::String& folder) const
    {
        for (const auto& watched : folders)
            if (watched.second == folder)
                return true;
        return false;
    }

    ~Stream()
    {
        // Batches already posted find the stream gone and are dropped.
        delivery->live.store (false);

        if (reader.joinable())
        {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write (wake, &one, sizeof (one));
            reader.join();
        }

        if (fd >= 0)
            ::close (fd);
        if (wake >= 0)
            ::close (wake);
    }

    void watchFolder (const juce::File& folder)
    {
        // A folder watched already (reached again through another root, or seen again) keeps
        // its one watch: the kernel answers with the same number.
        const int wd = inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), watchedEvents);
        if (wd >= 0)
            folders[wd] = folder.getFullPathName();
        numWatches = (int) folders.size();
    }

    /** Watches the folder and every folder below it; with a batch given, the files already
        in them are added to it (they were made before the watch was there). */
    void watchTree (const juce::File& root, juce::StringArray* found = nullptr)
    {
        if (! root.isDirectory())
            return;

        watchFolder (root);
        // Links are not followed (a link to a folder above would make the walk endless), and a
        // pull's staging folder is never watched as part of a folder.
        KVFolderWalk::Options below;
        below.recursive = true;
        KVFolderWalk::walk (root, below, [this, found] (const KVFolderWalk::Entry& entry)
        {
            if (entry.isFolder)
                watchFolder (entry.file);
            else if (found != nullptr)
                found->addIfNotAlreadyThere (entry.file.getFullPathName());
            return true;
        });
    }

    /** Ends the watches of a folder and of every folder below it: moved away, they would go on
        telling changes under their old names. */
    void unwatchTree (const juce::String& root)
    {
        const auto below = root + "/";
        for (auto folder = folders.begin(); folder != folders.end();)
        {
            if (folder->second == root || folder->second.startsWith (below))
            {
                inotify_rm_watch (fd, folder->first);
                folder = folders.erase (folder);
            }
            else
            {
                ++folder;
            }
        }
        numWatches = (int) folders.size();
    }

    void run()
    {
        alignas (inotify_event) char buffer[64 * 1024];

        for (;;)
        {
            pollfd waits[2] = { { fd, POLLIN, 0 }, { wake, POLLIN, 0 } };
            if (::poll (waits, 2, -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                return;
            }

            if (waits[1].revents != 0)
                return;

            const auto length = ::read (fd, buffer, sizeof (buffer));
            if (length <= 0)
                continue;

            std::lock_guard<std::mutex> guard (foldersLock);
            juce::StringArray batch;
            for (ssize_t offset = 0; offset < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
                offset += (ssize_t) (sizeof (inotify_event) + event->len);

                const auto folder = folders.find (event->wd);
                if (folder == folders.end())
                    continue;

                if ((event->mask & IN_IGNORED) != 0)
                {
                    folders.erase (folder);
                    numWatches = (int) folders.size();
                    continue;
                }

                // The name is the kernel's bytes up to their zero. One that is not UTF-8 is
                // passed over as the walks pass it over: a path made from it would name another.
                std::optional<juce::String> name;
                if (event->len > 0)
                {
                    name = KVUtf8::strict (event->name, ::strnlen (event->name, event->len));
                    if (! name.has_value() || name->isEmpty())
                        continue;
                }

                const auto path = name.has_value() ? folder->second + "/" + *name : folder->second;

                batch.addIfNotAlreadyThere (path);

                // A new folder is watched from now on, and what was put into it before is told
                // too. A folder moved away is no longer watched; moved within the watched
                // folders, it is watched again under its new name.
                if ((event->mask & IN_ISDIR) != 0)
                {
                    if ((event->mask & IN_MOVED_FROM) != 0)
                        unwatchTree (path);
                    else if ((event->mask & IN_CREATE) != 0)
                        watchTree (juce::File (path), &batch);
                    else if ((event->mask & IN_MOVED_TO) != 0)
                        watchTree (juce::File (path));
                }
            }

            if (! batch.isEmpty())
                post (batch);
        }
    }

    void post (const juce::StringArray& batch)
    {
        juce::MessageManager::callAsync ([delivered = delivery, target = handler, batch]
        {
            if (! delivered->live.load() || target == nullptr || ! *target)
                return;

            // The roots may have changed since the batch was read: what lies outside them now
            // is no longer the handler's.
            juce::StringArray kept;
            {
                std::lock_guard<std::mutex> rootsGuard (delivered->rootsLock);
                for (const auto& path : batch)
                    if (isWithinAny (path, delivered->roots))
                        kept.add (path);
            }

            if (! kept.isEmpty())
                (*target) (kept);
        });
    }

    int fd = -1, wake = -1;
    std::mutex foldersLock;                  // held by the reader while it handles a read, and while the roots change
    std::map<int, juce::String> folders;
    std::atomic<int> numWatches { 0 };
    std::shared_ptr<Delivery> delivery = std::make_shared<Delivery>();
    std::shared_ptr<BatchHandler> handler;
    std::thread reader;
};

NativeFileSystemWatcher* NativeFileSystemWatcher::getInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    if (instance == nullptr)
        instance = new NativeFileSystemWatcher();
    return instance;
}

void NativeFileSystemWatcher::deleteInstance()
{
    std::lock_guard<std::mutex> guard (singletonLock);
    delete instance;
    instance = nullptr;
}

NativeFileSystemWatcher::~NativeFileSystemWatcher()
{
    stop();
}

void NativeFileSystemWatcher::setBatchHandler (BatchHandler newHandler)
{
    std::lock_guard<std::mutex> guard (lock);
    handler = std::make_shared<BatchHandler> (std::move (newHandler));
}

void NativeFileSystemWatcher::update (const juce::StringArray& paths)
{
    std::lock_guard<std::mutex> guard (lock);
    ++restarts;
    roots = paths;

    if (paths.isEmpty())
        stream.reset();
    else if (stream != nullptr && stream->handler == handler)
        stream->setRoots (paths);
    else
        stream = std::make_unique<Stream> (paths, handler);
}

void NativeFileSystemWatcher::stop()
{
    std::lock_guard<std::mutex> guard (lock);
    stream.reset();
    roots.clear();
}

int NativeFileSystemWatcher::getNumWatchedFolders() const
{
    std::lock_guard<std::mutex> guard (lock);
    return stream != nullptr ? stream->numWatches.load() : 0;
}

juce::StringArray NativeFileSystemWatcher::getWatchedRoots() const
{
    std::lock_guard<std::mutex> guard (lock);
    return roots;
}

int NativeFileSystemWatcher::getNumRestarts() const
{
    std::lock_guard<std::mutex> guard (lock);
    return restarts;
}
