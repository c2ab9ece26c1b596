/*
 * Turns an attachment's server-given name into a path that is free in the user's download folder.
 * targetFor joins the steps: downloadsFolder finds and creates the folder, legalName cuts the name
 * down to one path component, and freeTarget counts up until nothing has that name. No attachment
 * is written here; the caller gets only a path.
 */
#include "client/ui/chat/KVChatDownloads.h"

#include "client/model/records/KVAttachment.h"
#include "platform/KVPathNames.h"
#include "platform/KVUtf8.h"

namespace
{
    /** The download folder that the desktop's user-dirs file names, or an invalid file. */
    juce::File userDirsDownloadFolder (const juce::File& home)
    {
        const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        // An unset or relative XDG_CONFIG_HOME is ignored in favour of .config in the home folder.
        const auto config = juce::File::isAbsolutePath (configHome) ? juce::File (configHome) : home.getChildFile (".config");

        juce::StringArray lines;
        config.getChildFile ("user-dirs.dirs").readLines (lines);
        for (auto line : lines)
        {
            line = line.trim();
            if (! line.startsWith ("XDG_DOWNLOAD_DIR="))
                continue;

            auto value = line.fromFirstOccurrenceOf ("=", false, false).trim().unquoted();
            // The five characters of $HOME are replaced, so with the home folder /home/u the value
            // "$HOME/Music" becomes /home/u/Music.
            if (value.startsWith ("$HOME"))
                value = home.getFullPathName() + value.substring (5);

            // Only an absolute folder other than the home folder itself counts.
            if (juce::File::isAbsolutePath (value) && juce::File (value) != home)
                return juce::File (value);
        }
        return {};
    }
}

namespace KVChatDownloads
{
    juce::File downloadsFolder()
    {
        const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
        auto folder = userDirsDownloadFolder (home);
        if (folder == juce::File())
            folder = home.getChildFile ("Downloads");

        folder.createDirectory();
        return folder;
    }

    // Backslashes count as separators too, so "C:\tmp\a.wav" gives "a.wav".
    juce::String legalName (const juce::String& serverName)
    {
        auto name = serverName.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);

        juce::String clean;
        for (auto c : name)
            if (c >= 0x20 && c != 0x7f)
                clean += c;
        clean = clean.trim();

        // A leading "~" or dot-only name would not stay one plain file name.
        while (clean.startsWithChar ('~'))
            clean = clean.substring (1);
        // containsOnly is also true for an empty string, so a name such as "~~", stripped to
        // nothing, gets the fallback as well.
        if (! isSinglePathComponent (clean) || clean.containsOnly ("."))
            return "attachment";
        return clean;
    }

    juce::File freeTarget (const juce::File& folder, const juce::String& name)
    {
        const auto legal = legalName (name);
        auto target = childOf (folder, legal);

        // A dot in first place starts no extension: ".profile" is followed by ".profile(2)", while
        // "a.tar.gz" is followed by "a.tar(2).gz".
        const auto dot = legal.lastIndexOfChar ('.');
        const auto base = dot > 0 ? legal.substring (0, dot) : legal;
        const auto extension = dot > 0 ? legal.substring (dot) : juce::String();

        // exists() follows links and is false for one that leads nowhere, so links are tested
        // separately; otherwise a dead link's name would count as free.
        for (int n = 2; target.exists() || target.isSymbolicLink(); ++n)
            target = childOf (folder, base + "(" + juce::String (n) + ")" + extension);
        return target;
    }

    juce::File targetFor (const KVAttachment& attachment)
    {
        return freeTarget (downloadsFolder(), KVUtf8::text (attachment.getFileName()));
    }
}
