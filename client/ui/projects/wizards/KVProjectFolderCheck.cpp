/*
 * Decides whether a folder can be registered and which program it belongs to. The cheap path
 * checks come first and end the work with a refusal; a folder that passes is matched by its name's
 * extension, and its contents are examined if that finds nothing. The result carries either a
 * positive program id or a refusal, so callers test the refusal first.
 */
#include "client/ui/projects/wizards/KVProjectFolderCheck.h"

#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/records/KVSoftware.h"
#include "client/ui/projects/wizards/newproject/KVNSPProgramDetection.h"

#include <memory>

namespace
{
    bool isUserFolder (const juce::String& path)
    {
        // On Linux the framework reads these from the XDG user folders (user-dirs.dirs).
        return path == juce::File::getSpecialLocation (juce::File::userDesktopDirectory).getFullPathName()
            || path == juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName();
    }
}

namespace KVProjectFolderCheck
{
    std::optional<Refusal> checkPath (const juce::String& path)
    {
        // Strips spaces only for the test, so a path of three blanks counts as missing.
        if (path.removeCharacters (" ").isEmpty())
            return Refusal { "Files location", "Please specify the files path, or browse your drive to find files" };

        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).isDirectory() || isUserFolder (path))
            return Refusal { "New Project", "You set incorrect path!" };

        return std::nullopt;
    }

    Outcome check (const juce::String& path)
    {
        if (auto refusal = checkPath (path))
            return { 0, refusal };

        std::unique_ptr<DBWrapper> database;
        if (auto* connection = userDatabaseConnection())
            database = std::make_unique<DBWrapper> (connection);

        const juce::File folder (path);
        // A folder "Song.abc" is looked up as "*.abc"; one without an extension as "*".
        int id = KVSoftware::getIdByWildCard ("*" + folder.getFileExtension());
        if (id > 0)
        {
            // Recorded here because this branch skips detect, which gets the database itself.
            // Without a connection nothing is recorded.
            if (database != nullptr)
                database->setSoftEnabled (id, true, true);
        }
        else
        {
            id = KVNSPProgramDetection::detect (folder, database.get());
        }

        if (id <= 0)
            return { 0, Refusal { "New Project",
                                  "It looks like those files couldn't be recognized, make sure that your project is contained in a folder." } };
        return { id, std::nullopt };
    }
}
