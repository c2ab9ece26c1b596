#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

/**
    The one way the programs walk a person's folders (library adds and re-checks, discovery,
    hashing, backups, imports, the wizards).

    - A link is never followed, to a folder or to a file: it is looked at as a link (the
      entry's own status, not its target's) and passed over, unless the caller asks to be told
      of links, which are then given as links and still never entered. Only the folder the walk
      starts from is taken where it leads: that is the place the caller named.
    - What the programs make while they work there (a pull's staging folder, a download's
      hidden file) is passed over by the one rule of KVWorkFileNames, at every depth.
    - The depth is bounded: folders deeper than the bound below the start are not entered, so a
      folder tree made to be endless ends.
    - Files are regular files only: a pipe or a device would block or never end whoever reads
      it.
    - A name that is not UTF-8 is passed over: it cannot be turned back into the same bytes,
      so a path made from it would name another file (the rule is in KVUtf8). A caller that
      must tell the person, or must not go on with a folder that is not whole, hears of each
      such entry through Options::onUnreadableName.
    - Each folder's entries come in byte order of their names, so a walk does not depend on the
      order the file system lists them in; a folder's own entry comes before what it holds.

    The kinds of entry asked for are the framework's File::TypesOfFileToFind bits, so a walk
    reads like the listing it replaces; a wildcard may hold several patterns separated by ";"
    or ",", matched to the name as the file system compares names (with case).
*/
class KVFolderWalk
{
public:
    /** How many levels below its start a walk goes. */
    static constexpr int defaultDepth = 32;

    struct Options
    {
        int whatToLookFor = juce::File::findFilesAndDirectories;
        bool recursive = false;
        juce::String wildcard = "*";
        int maxDepth = defaultDepth;
        /** Gives links (whatever they lead to, or nothing) as entries of their own. */
        bool listLinks = false;
        /** Told of each entry passed over because its name is not UTF-8, with the folder it
            lies in, its name's bytes and whether it is a folder: a file or link the walk would
            have given, or a folder it would have given or entered. */
        std::function<void (const juce::String& folder, const std::string& rawName, bool isFolder)> onUnreadableName;
    };

    struct Entry
    {
        juce::File file;
        bool isFolder = false;
        bool isLink = false;
        bool isHidden = false;
        juce::int64 size = 0;
        /** 1 for what the start holds itself. */
        int depth = 1;
    };

    /** Gives the visitor each entry; the visitor returns false to end the walk there. Returns
        false when the visitor ended it. */
    static bool walk (const juce::File& start, const Options& options, const std::function<bool (const Entry&)>& visit);

    /** The files and folders a walk finds, in the walk's order. */
    static juce::Array<juce::File> find (const juce::File& start, const Options& options);

    /** What the folder holds itself, in name order. */
    static juce::Array<juce::File> childrenOf (const juce::File& folder, int whatToLookFor = juce::File::findFilesAndDirectories,
                                               const juce::String& wildcard = "*");

    /** What the folder and the folders in it hold, down to the bound. */
    static juce::Array<juce::File> allBelow (const juce::File& folder, int whatToLookFor = juce::File::findFiles,
                                             const juce::String& wildcard = "*");

    /** Every name in the folder open at the descriptor (which stays open), in byte order: none
        passed over and nothing looked at behind it. For the removals and unpackings that
        work by descriptors, never follow a link themselves and must meet every name. */
    static std::vector<std::string> everyNameIn (int folderFd);

    /** Whether the folder holds any entry at all, a link or one of the programs' own too. */
    static bool holdsAnything (const juce::File& folder);
};
