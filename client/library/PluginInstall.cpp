#include "client/library/PluginInstall.h"

#include "client/library/BundleArchive.h"
#include "client/library/FolderRemoval.h"
#include "platform/KVPathNames.h"
#include "platform/KVRenameNoReplace.h"
#include "platform/KVUtf8.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
    const juce::String notWritable ("the folder cannot be written");
    const juce::String alreadyThere ("a plug-in of that name is installed there already");
    const juce::String notWhole ("not all of its files could be written");
    const juce::String hiddenEnding (".restoring-");
    constexpr int uniqueLetters = 8;

    std::atomic<PluginInstall::Rename> renameCall { KVRenameNoReplace::systemRename };

    bool sameFile (const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    /** Whether candidate is the name of a hidden folder that a restore of name makes. */
    bool isHiddenFolderName (const juce::String& candidate, const juce::String& name)
    {
        for (const auto& stem : { "." + name + hiddenEnding, hiddenEnding })
            if (candidate.startsWith (stem))
            {
                const auto unique = candidate.substring (stem.length());
                if (unique.length() == uniqueLetters && unique.containsOnly ("abcdefghijklmnopqrstuvwxyz"))
                    return true;
            }
        return false;
    }

    /** Opens the folder name in the open folder at and locks it for this restore; -1 when it
        is gone, not a folder, or held by a restore that is still running. */
    int openLocked (int at, const char* name)
    {
        const int fd = ::openat (at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return -1;

        // Locked, and still the folder of that name: a folder removed by another restore
        // between the open and the lock is not taken.
        struct stat opened, named;
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0 && ::fstat (fd, &opened) == 0
            && ::fstatat (at, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile (opened, named))
            return fd;

        ::close (fd);
        return -1;
    }

    /** Removes the hidden folders of earlier restores of name that a crash or kill left in the
        open folder at. A restore that is running holds its folder's lock, and the lock goes
        with the process that held it. */
    void removeLeftHiddenFolders (int at, const juce::String& name)
    {
        for (const auto& child : FolderRemoval::namesIn (at))
        {
            // A name that is not UTF-8 is none of ours.
            const auto readable = KVUtf8::strict (child);
            if (! readable.has_value() || ! isHiddenFolderName (*readable, name))
                continue;

            const int fd = openLocked (at, child.c_str());
            if (fd < 0)
                continue;
            FolderRemoval::removeTree (at, child.c_str());
            ::close (fd);
        }
    }

    /** The hidden folder a restore builds its plug-in in: a new empty folder beside the
        plug-in's place whose name starts with a dot (hosts and the plug-in search pass hidden
        names over), made with the user's usual permissions, locked while it lives, and removed
        with what is left in it when it goes. */
    class HiddenFolder
    {
    public:
        HiddenFolder (int parentFd, const juce::File& parent, const juce::String& name) : at (parentFd)
        {
            const auto stem = juce::String (".") + name;
            juce::Random random;

            for (int attempt = 0; attempt < 100; ++attempt)
            {
                juce::String unique;
                for (int i = 0; i < uniqueLetters; ++i)
                    unique << juce::String::charToString ((juce::juce_wchar) ('a' + random.nextInt (26)));

                // The longest name a file system stores leaves room for the plug-in's name, mostly.
                auto hidden = stem + hiddenEnding + unique;
                if (! isSinglePathComponent (hidden))
                    hidden = hiddenEnding + unique;

                const auto made = childOf (parent, hidden);
                if (made == juce::File() || ! isInside (parent, made))
                    return;

                if (::mkdirat (at, hidden.toRawUTF8(), 0777) != 0)
                {
                    if (errno == EEXIST)
                        continue;
                    return;
                }

                // Another restore's clearing may take a folder this young away before it is locked.
                fd = openLocked (at, hidden.toRawUTF8());
                if (fd >= 0)
                {
                    folder = made;
                    return;
                }
            }
        }

        ~HiddenFolder()
        {
            if (fd < 0)
                return;
            if (! moved)
                FolderRemoval::removeTree (at, folder.getFileName().toRawUTF8());
            ::close (fd);
        }

        bool made() const { return fd >= 0; }
        int descriptor() const { return fd; }
        const juce::File& file() const { return folder; }

        /** The folder itself has become the plug-in. */
        void becomePlugin() { moved = true; }

    private:
        int at;
        int fd = -1;
        bool moved = false;
        juce::File folder;

        JUCE_DECLARE_NON_COPYABLE (HiddenFolder)
    };

    /** Why a plug-in could not be moved to target, from the failing call's errno: that a
        plug-in of that name is there only when something is. */
    juce::Result moveFailure (int error, const juce::File& target)
    {
        struct stat info;
        const bool somethingThere = ::lstat (target.getFullPathName().toRawUTF8(), &info) == 0;

        switch (error)
        {
            case EEXIST:
            case ENOTEMPTY:
            case ENOTDIR:
            case EISDIR:
                if (somethingThere)
                    return juce::Result::fail (alreadyThere);
                break;
            case EACCES:
            case EROFS:
                return juce::Result::fail (notWritable);
            case ENOSPC:
            case EDQUOT:
                return juce::Result::fail ("the disk is full");
            default:
                break;
        }

        return juce::Result::fail ("it could not be moved into place (" + juce::String (std::strerror (error)) + ")");
    }

    /** Moves from to target, never over anything at target. */
    juce::Result moveWithoutReplacing (const juce::File& from, const juce::File& target)
    {
        if (KVRenameNoReplace::move (from.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8(),
                                     renameCall.load()))
            return juce::Result::ok();
        return moveFailure (errno, target);
    }

    struct Folder
    {
        explicit Folder (const juce::File& folder)
            : fd (::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
        ~Folder()
        {
            if (fd >= 0)
                ::close (fd);
        }
        const int fd;
    };
}

namespace PluginInstall
{
    juce::Result unpack (const juce::File& archive, const juce::File& folder)
    {
        return BundleArchive::unpack (archive, folder);
    }

    juce::Result checkPlace (const juce::File& target)
    {
        const auto folder = target.getParentDirectory();

        if (childOf (folder, target.getFileName()) != target || ! isInside (folder, target))
            return juce::Result::fail ("its name cannot be used there");
        if (target.exists() || target.isSymbolicLink())
            return juce::Result::fail (alreadyThere);
        return juce::Result::ok();
    }

    juce::Result install (const juce::File& source, bool packed, const juce::File& target)
    {
        const auto folder = target.getParentDirectory();
        const auto name = target.getFileName();

        if (const auto place = checkPlace (target); place.failed())
            return place;
        if (! folder.createDirectory())
            return juce::Result::fail ("the folder cannot be made");

        const Folder parent (folder);
        if (parent.fd < 0)
            return juce::Result::fail (notWritable);

        removeLeftHiddenFolders (parent.fd, name);

        HiddenFolder hidden (parent.fd, folder, name);
        if (! hidden.made())
            return juce::Result::fail (notWritable);

        // A bundle is built in the hidden folder itself, which then becomes the bundle; a
        // single file is copied into it.
        if (packed)
        {
            if (const auto result = BundleArchive::unpack (source, hidden.descriptor(), hidden.file()); result.failed())
                return result;

            const auto moved = moveWithoutReplacing (hidden.file(), target);
            if (moved.wasOk())
                hidden.becomePlugin();
            return moved;
        }

        const auto built = childOf (hidden.file(), name);
        if (! source.copyFileTo (built) || built.getSize() != source.getSize())
            return juce::Result::fail (notWhole);
        return moveWithoutReplacing (built, target);
    }

    void setRename (Rename rename)
    {
        renameCall = rename != nullptr ? rename : KVRenameNoReplace::systemRename;
    }
}
