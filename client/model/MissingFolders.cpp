#include "client/model/MissingFolders.h"

namespace WEB
{
    void createMissingFolders (juce::File& file)
    {
        juce::Array<juce::File> missing;

        for (auto folder = file.getParentDirectory(); ! folder.isDirectory(); folder = folder.getParentDirectory())
        {
            missing.add (folder);
            if (folder.getParentDirectory() == folder)
                break;
        }

        for (int i = missing.size(); --i >= 0;)
        {
            const auto& folder = missing.getReference (i);
            if (folder.existsAsFile())
                folder.deleteFile();
            folder.createDirectory();
        }
    }
}
