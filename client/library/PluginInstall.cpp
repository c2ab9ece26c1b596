#include "client/library/PluginInstall.h"

#include "platform/KVPathNames.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    const juce::String notWritable ("the folder cannot be written");
    const juce::String alreadyThere ("a plug-in of that name is installed there already");
    const juce::String notWhole ("not all of its files could be written");

    /** A new empty folder beside target whose name starts with a dot (hosts and the plug-in
        search pass hidden names over), made with the user's usual permissions; an invalid File
        when none could be made. */
    juce::File makeHiddenFolder (const juce::File& folder, const juce::String& name)
    {
        const juce::String ending (".restoring-");
        const auto stem = juce::String (".") + name;
        juce::Random random;

        for (int attempt = 0; attempt < 100; ++attempt)
        {
            juce::String unique;
            for (int i = 0; i < 8; ++i)
                unique << juce::String::charToString ((juce::juce_wchar) ('a' + random.nextInt (26)));

            // The longest name a file system stores leaves room for the plug-in's name, mostly.
            auto hidden = stem + ending + unique;
            if (! isSinglePathComponent (hidden))
                hidden = ending + unique;

            const auto made = childOf (folder, hidden);
            if (made == juce::File() || ! isInside (folder, made))
                return {};

            if (::mkdir (made.getFullPathName().toRawUTF8(), 0777) == 0)
                return made;
            if (errno != EEXIST)
                return {};
        }

        return {};
    }

    /** Renames from to to, never over anything at to. */
    bool renameWithoutReplacing (const juce::File& from, const juce::File& to)
    {
        const auto* fromPath = from.getFullPathName().toRawUTF8();
        const auto* toPath = to.getFullPathName().toRawUTF8();

        if (::renameat2 (AT_FDCWD, fromPath, AT_FDCWD, toPath, RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;

        // A file system without the flag: a file is linked and its old name dropped (the link
        // fails on any name that exists); a folder is renamed only over nothing, and rename
        // itself refuses to replace a folder that holds anything.
        if (! from.isDirectory())
            return ::link (fromPath, toPath) == 0 && ::unlink (fromPath) == 0;

        struct stat info;
        return ::lstat (toPath, &info) != 0 && errno == ENOENT && ::rename (fromPath, toPath) == 0;
    }

    /** Removes the hidden folder with what is left in it, links as links. */
    struct HiddenFolder
    {
        ~HiddenFolder()
        {
            if (folder != juce::File())
                folder.deleteRecursively (false);
        }

        juce::File folder;
    };
}

namespace PluginInstall
{
    juce::Result unpack (juce::ZipFile& zip, const juce::File& folder)
    {
        if (zip.getNumEntries() <= 0)
            return juce::Result::fail ("the backup holds no files");

        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto result = zip.uncompressEntry (i, folder, juce::ZipFile::OverwriteFiles::no, juce::ZipFile::FollowSymlinks::no);
            if (result.failed())
                return juce::Result::fail ("the backup cannot be unpacked");

            // The framework does not check its writes: a short file shows it.
            const auto* entry = zip.getEntry (i);
            if (entry->isSymbolicLink || entry->filename.endsWithChar ('/') || entry->filename.endsWithChar ('\\'))
                continue;
            const auto file = folder.getChildFile (entry->filename.replaceCharacter ('\\', '/'));
            if (! file.existsAsFile() || file.getSize() != entry->uncompressedSize)
                return juce::Result::fail (notWhole);
        }

        return juce::Result::ok();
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

        HiddenFolder hidden { makeHiddenFolder (folder, name) };
        if (hidden.folder == juce::File())
            return juce::Result::fail (notWritable);

        // A bundle is built in the hidden folder itself, which then becomes the bundle; a
        // single file is copied into it.
        auto built = hidden.folder;

        if (packed)
        {
            juce::ZipFile zip (source);
            const auto result = unpack (zip, built);
            if (result.failed())
                return result;
        }
        else
        {
            built = childOf (hidden.folder, name);
            if (! source.copyFileTo (built) || built.getSize() != source.getSize())
                return juce::Result::fail (notWhole);
        }

        if (! renameWithoutReplacing (built, target))
            return juce::Result::fail (target.exists() || target.isSymbolicLink() ? alreadyThere : notWritable);

        return juce::Result::ok();
    }
}
