#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/**
    How a pulled revision comes into a folder: what of the folder can stay, what the folder
    already holds elsewhere, and what has to be downloaded.

    The folder ends up holding exactly the revision's files. Nothing of the user's is deleted:
    a local file that the revision does not hold under its path with its content is moved into
    a dated folder under the misc folder, keeping its place relative to the project folder.
    Content that the folder has already, under any path, is copied into place instead of being
    downloaded again.

    Server paths are confined to the target folder: relative, "/" separated, every component a
    single legal name. A list with one path that is not is refused before anything moves.
*/
class PullPlan
{
public:
    struct Download
    {
        juce::String path;          // relative, as the server listed it
        juce::File destination;
        std::string url;
        juce::int64 size = 0;
        juce::String hash;
    };

    /** The server's list, checked: every entry an object with a confined "path", a SHA-256
        "hash" and an "url". */
    struct ServerList
    {
        juce::Array<juce::var> entries;
        /** Why the list cannot be used (empty when it can): names the first bad entry. */
        juce::String problem;
    };

    static ServerList checkServerList (const juce::File& target, const juce::var& files);

    /** The file a server path names inside the target folder, or an invalid File when the path
        is absolute, holds "." or ".." or an illegal name, or leads outside the folder. */
    static juce::File destinationOf (const juce::File& target, const juce::String& path);

    struct Result
    {
        std::vector<Download> downloads;
        int copied = 0;
        int movedAside = 0;
        /** Where the moved files went; invalid while none moved. */
        juce::File backupFolder;
        /** What could not be done (the folder is then left as far as it got, nothing lost). */
        juce::String failure;
    };

    /** Brings the folder in line with the checked server list, as far as it can without the
        network, and returns the downloads still needed. `localFiles` is the folder's file list
        as the revision hashing makes it. */
    static Result apply (const juce::File& target, const juce::var& localFiles, const ServerList& server,
                         const juce::File& backupRoot, juce::Time now);

    /** The dated folder a pull's set-aside files go into: "<folder name> <yyyy-mm-dd hh-mm-ss>"
        under the root, with a number added when that exists already. */
    static juce::File makeBackupFolder (const juce::File& backupRoot, const juce::File& target, juce::Time now);
};
