#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

/**
    How a pulled revision comes into a folder: what of the folder can stay, what the folder
    already holds elsewhere, and what has to be downloaded.

    A pull is all or nothing. Everything the folder lacks is first gathered in a hidden staging
    folder on the folder's own file system (PullStaging; contents the folder holds under another path are
    copied there, the rest is downloaded there); the folder itself is not touched meanwhile.
    Only once every file has arrived does commit() set aside the local files that the revision
    does not hold (into a dated folder under the misc folder, keeping their places relative to
    the project folder, never deleted; a link goes as the link itself, whether it leads
    anywhere or not) and rename the new ones into place. A commit that cannot
    finish undoes its own moves, so the folder ends up holding either exactly the revision's
    files or exactly what it held before.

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

    /** Plans the pull of the checked list into the target and copies into the staging folder
        the contents the folder already has under other paths. Nothing of the target changes.
        `localFiles` is the folder's file list as the revision hashing makes it. `staging` is
        the folder PullStaging::make made for the pull. Files set aside at the commit go to a
        dated folder under `backupRoot`. */
    static PullPlan prepare (const juce::File& target, const juce::var& localFiles, const ServerList& server,
                             const juce::File& staging, const juce::File& backupRoot);

    /** The downloads of a list fetched as it is into the target (stems: nothing compared,
        nothing staged); the paths confined as every server path is. */
    static std::vector<Download> downloadsInto (const juce::File& target, const ServerList& server);

    /** The dated folder a pull's set-aside files go into: "<folder name> <yyyy-mm-dd hh-mm-ss>"
        under the root, with a number added when that exists already. */
    static juce::File makeBackupFolder (const juce::File& backupRoot, const juce::File& target, juce::Time now);

    /** Once every download has arrived: sets aside what the revision does not hold and moves
        the staged files into place. True when the folder holds the revision; false when it
        could not (failure says why), and then every file of the folder is where it was. */
    bool commit (juce::Time now);

    /** Removes the staging folder with whatever is in it (partial downloads included) and
        lets go of it. */
    void discard() const;

    juce::File getTarget() const         { return target; }
    juce::File getStagingFolder() const  { return staging; }

    /** The files still to come, each into the staging folder. */
    std::vector<Download> downloads;
    /** Contents found in the folder under another path and copied rather than downloaded. */
    int copied = 0;
    /** Local files moved into the backup folder by the commit. */
    int movedAside = 0;
    /** Where the commit moved them; invalid while none moved. */
    juce::File backupFolder;
    /** What could not be done (empty while nothing failed). */
    juce::String failure;

private:
    juce::File target, staging, backupRoot;
    /** Relative paths of local files the revision does not hold. */
    juce::StringArray toSetAside;
    /** Each staged file and the relative path it goes to. */
    std::vector<std::pair<juce::File, juce::String>> toPlace;
};
