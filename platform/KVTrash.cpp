#include "platform/KVTrash.h"

#include "platform/KVUtf8.h"

#include <cstdlib>

namespace
{
    /** The place in the record: the path with every byte outside the unreserved set written
        as %XX, as the freedesktop trash format has it. */
    juce::String escapedPath (const juce::String& path)
    {
        juce::String escaped;
        for (const char* c = path.toRawUTF8(); *c != 0; ++c)
        {
            const auto byte = (unsigned char) *c;
            if (juce::CharacterFunctions::isLetterOrDigit ((char) byte) || juce::String ("/-_.~").containsChar ((juce::juce_wchar) byte))
                escaped << (char) byte;
            else
                escaped << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
        }
        return escaped;
    }

    /** The entry of that name in the folder, joined as text: the name of the file being
        trashed may begin with "~", which the framework's getChildFile would take for a home
        folder. */
    juce::File entryIn (const juce::File& folder, const juce::String& name)
    {
        return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name);
    }
}

namespace KVTrash
{
    juce::File getTrashFolder()
    {
        if (const auto dataHome = KVUtf8::name (std::getenv ("XDG_DATA_HOME")); dataHome.has_value() && juce::File::isAbsolutePath (*dataHome))
            return juce::File (*dataHome).getChildFile ("Trash");

        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
    }

    bool moveToTrash (const juce::File& file)
    {
        if (! file.exists())
            return true;

        const auto trash = getTrashFolder();
        const auto files = trash.getChildFile ("files");
        const auto info = trash.getChildFile ("info");

        if (! files.createDirectory() || ! info.createDirectory())
            return false;

        // The record is made first and exclusively: its name reserves the name in "files".
        for (int attempt = 0; attempt < 1000; ++attempt)
        {
            const auto name = attempt == 0 ? file.getFileName()
                                           : file.getFileNameWithoutExtension() + " " + juce::String (attempt + 1) + file.getFileExtension();
            const auto record = entryIn (info, name + ".trashinfo");
            const auto target = entryIn (files, name);

            if (record.exists() || target.exists() || ! record.create())
                continue;

            const auto text = "[Trash Info]\nPath=" + escapedPath (file.getFullPathName())
                            + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

            if (record.replaceWithText (text, false, false, "\n") && file.moveFileTo (target))
                return true;

            record.deleteFile();
            return false;
        }

        return false;
    }
}
