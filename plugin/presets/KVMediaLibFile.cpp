#include "plugin/presets/KVMediaLibFile.h"

KVMediaLibFile::KVMediaLibFile (bool favourites)
{
    if (favourites)
    {
        id = -1000;
        ownerId = 0;
        name = "Favorites";
    }
}

juce::String KVMediaLibFile::getName (bool escaped) const
{
    return escaped ? name.replace ("'", "''") : name;
}

juce::File KVMediaLibFile::GetItemAsFile (bool escaped) const
{
    if (! escaped)
        return file;

    // Only for database text: the doubled quotes make the path a different file name.
    return juce::File (file.getFullPathName().replace ("'", "''"));
}

void KVMediaLibFile::setPath (const juce::File& newFile)
{
    file = newFile;
}
