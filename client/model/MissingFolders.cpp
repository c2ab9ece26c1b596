#include "client/model/MissingFolders.h"

#include "platform/KVPathNames.h"

namespace WEB
{
    bool createMissingFolders (const juce::File& file)
    {
        if (file == juce::File())
            return false;

        juce::Array<juce::File> missing;

        for (auto folder = file.getParentDirectory(); ! folder.isDirectory(); folder = folder.getParentDirectory())
        {
            // A file, or a link that leads nowhere, stands where a folder must go: it may be
            // the user's, so the folders are not made rather than that thing replaced.
            if (folder.existsAsFile() || folder.isSymbolicLink())
                return false;

            missing.add (folder);
            if (folder.getParentDirectory() == folder)
                return false;
        }

        for (int i = missing.size(); --i >= 0;)
            if (! missing.getReference (i).createDirectory().wasOk())
                return false;

        return file.getParentDirectory().isDirectory();
    }

    bool createMissingFolders (const juce::File& file, const juce::File& root)
    {
        return isInside (root, file) && createMissingFolders (file);
    }
}
