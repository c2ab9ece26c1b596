/*
 * Fills a revision from a folder, from the server's JSON or from stored ids, and packs its folder
 * into ZIP parts. The folder constructors end in setDirectory, which derives firstChildName from
 * the files on disk and the patterns of the program. The JSON constructor sets no folder, so
 * setDirectory has to be called before zip_project has anything to pack. Packing collects files in
 * a list of builders that add_recursive_zip_folder extends whenever a part grows past partLimit,
 * and the archives are written once the whole folder has been gone through.
 */
#include "client/model/records/GenericProject.h"

#include "client/model/KVJson.h"
#include "client/model/records/KVSoftware.h"
#include "platform/KVFolderWalk.h"

#include <memory>

GenericProject::GenericProject() = default;

GenericProject::GenericProject (const juce::File& folder)
{
    comment = folder.getFileName();
    setDirectory (folder);
}

GenericProject::GenericProject (juce::var object, int project)
{
    id = KVJson::integer (object, "id");
    comment = KVJson::text (object, "comment");
    softwareId = KVJson::integer (object, "software_id");
    // The server calls the branch id "version_id".
    branchId = KVJson::integer (object, "version_id");
    userId = KVJson::integer (object, "user_id");
    projectId = project;
    hash = KVJson::text (object, "hash");
    title = KVJson::text (object, "title");

    // Unlike the project's own dates this one is taken as milliseconds as it stands; it only
    // orders revisions.
    commitDate = juce::Time ((juce::int64) (int) KVJson::parseInt64Clamped (KVJson::text (object, "commit_date")));

    if (KVJson::present (object, "mixdown"))
    {
        const auto mixdown = object.getProperty ("mixdown", {});
        prelistenUrl = KVJson::text (mixdown.getProperty ("link", ""));
        prelistenName = KVJson::text (mixdown.getProperty ("file_name", ""));
    }
}

GenericProject::GenericProject (const juce::File& folder, int project, int revision, int software,
                                int branch, const juce::String& revisionHash)
    : id (revision), softwareId (software), branchId (branch), projectId (project), userId (0), hash (revisionHash)
{
    // The ids are set in the initialiser list before setDirectory runs, which needs softwareId to
    // look up the program's patterns.
    comment = folder.getFileName();
    setDirectory (folder);
}

void GenericProject::setDirectory (const juce::String& path)
{
    setDirectory (juce::File (path));
}

// Sets the folder and works out firstChildName once, with the softwareId of that moment;
// setSoftwareID does not repeat the search.
void GenericProject::setDirectory (const juce::File& folder)
{
    directory = folder;

    if (! directory.isDirectory())
    {
        // The path is a file or does not exist, so its own name has to do: "/Music/Song.v2" gives
        // "Song".
        firstChildName = directory.getFileNameWithoutExtension();
        return;
    }

    // The program's first pattern names its project file, when the patterns are separated
    // by ";".
    const auto patterns = KVSoftware::getSoftwareById (softwareId).GetPatterns();
    // "*.a;*.b" is cut to "*.a". "*.a,*.b" has no semicolon and stays whole, and the split below
    // then yields both patterns.
    const int semicolon = patterns.indexOfChar (';');
    const auto wildcard = semicolon > 0 ? patterns.substring (0, semicolon) : patterns;

    juce::StringArray parts;
    parts.addTokens (wildcard, ";,", {});
    parts.trim();
    parts.removeEmptyStrings (true);

    if (! parts.isEmpty())
    {
        for (const auto& file : KVFolderWalk::childrenOf (directory, juce::File::findFiles))
        {
            const auto name = file.getFileName();
            for (const auto& part : parts)
            {
                // Case is ignored. The first file that fits any of the patterns wins, so the order
                // of the files decides, not that of the patterns.
                if (name.matchesWildcard (part, true))
                {
                    firstChildName = file.getFileNameWithoutExtension();
                    return;
                }
            }
        }
    }

    firstChildName = directory.getFileNameWithoutExtension();
}

int GenericProject::zip_project (const juce::File& target)
{
    // The helper adds new builders to parts as plain pointers. They are taken into owned after
    // each item, which frees them when the call ends.
    juce::OwnedArray<juce::ZipFile::Builder> owned;
    juce::Array<juce::ZipFile::Builder*> parts;
    parts.add (owned.add (new juce::ZipFile::Builder()));
    int runningSize = 0;

    for (const auto& item : KVFolderWalk::childrenOf (directory))
    {
        // Names in the archive start with the project folder: a.wav directly inside Song is stored
        // as "Song/a.wav".
        add_recursive_zip_folder (parts, item, item.getParentDirectory().getFileName(), runningSize, 9);

        // Builders made for new parts belong to this call.
        for (auto* part : parts)
            if (! owned.contains (part))
                owned.add (part);
    }

    for (int i = 0; i < parts.size(); ++i)
    {
        const juce::File archive (target.getFullPathName() + juce::String (i) + ".zip");
        juce::FileOutputStream out (archive, 16384);

        if (out.openedOk())
        {
            // A juce::FileOutputStream on an existing file starts at its end. Without the rewind
            // and the truncation, an older archive of the same name would stay in front of the new
            // data.
            out.setPosition (0);
            out.truncate();
            parts[i]->writeToStream (out, nullptr);
            out.flush();
        }
    }

    return parts.size();
}

void GenericProject::add_recursive_zip_folder (juce::Array<juce::ZipFile::Builder*>& parts, const juce::File& item,
                                               const juce::String& pathInArchive, int& runningSize, int compressionLevel)
{
    if (item.isDirectory())
    {
        const auto inside = pathInArchive.isEmpty() || pathInArchive.endsWithChar ('/')
                              ? pathInArchive + item.getFileName()
                              : pathInArchive + "/" + item.getFileName();

        // One bounded walk of the folder: each file goes in under the names of its folders.
        for (const auto& file : KVFolderWalk::allBelow (item, juce::File::findFiles))
        {
            const auto folder = file.getParentDirectory();
            // For item /Song/Audio and the file /Song/Audio/Takes/1.wav, with inside being
            // "Song/Audio", this gives "Song/Audio/Takes". The walk returns only files, so the
            // recursion goes one level deep and empty folders leave no entry.
            const auto path = folder == item ? inside : inside + "/" + folder.getRelativePathFrom (item);
            add_recursive_zip_folder (parts, file, path, runningSize, compressionLevel);
        }
        return;
    }

    if (! item.existsAsFile())
        return;

    const auto name = pathInArchive.isEmpty() ? item.getFileName() : pathInArchive + "/" + item.getFileName();
    parts.getLast()->addFile (item, compressionLevel, name);

    runningSize += (int) item.getSize();
    // Tested after the file is added, so a file is never split. Files of 15,000,000 and 8,000,000
    // bytes make 23,000,000 and share a part; the next file opens a new one.
    if (runningSize > partLimit)
    {
        runningSize = 0;
        parts.add (new juce::ZipFile::Builder());
    }
}
