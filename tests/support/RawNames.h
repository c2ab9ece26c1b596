#pragma once

// Files and folders whose names are bytes that are not UTF-8, as a disk written by another
// system holds them (a Latin-1 "Álbum de l'été"): the framework's File cannot name them, so
// they are made with the system's calls on the raw bytes.

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kvtest
{
    /** A Latin-1 name of a take, as a person's older disk holds it. */
    inline std::string latin1TakeName()
    {
        return "\xc0lbum de l'\xe9t\xe9 - take one.wav";
    }

    inline std::string rawPathIn (const juce::File& folder, const std::string& rawName)
    {
        return folder.getFullPathName().toStdString() + "/" + rawName;
    }

    /** Writes the bytes to the file of that raw name in the folder; whether it was written. */
    inline bool writeRawNamed (const juce::File& folder, const std::string& rawName, const std::string& bytes = "RIFF")
    {
        const int fd = ::open (rawPathIn (folder, rawName).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool written = ::write (fd, bytes.data(), bytes.size()) == (ssize_t) bytes.size();
        return ::close (fd) == 0 && written;
    }

    /** Makes the folder of that raw name in the folder; whether it is there. */
    inline bool makeRawNamedFolder (const juce::File& folder, const std::string& rawName)
    {
        return ::mkdir (rawPathIn (folder, rawName).c_str(), 0755) == 0;
    }

    /** Whether the entry of that raw name is still in the folder. */
    inline bool rawNamedExists (const juce::File& folder, const std::string& rawName)
    {
        struct stat info;
        return ::lstat (rawPathIn (folder, rawName).c_str(), &info) == 0;
    }
}
