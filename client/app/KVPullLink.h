#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/**
    A "korvan://" pull link: the query values by position (share token, branch id, revision
    id, software id, folder name, file name); the names before "=" are ignored.

    The folder and the file name become single path components inside the default pull
    folder: a value that would climb out of it or name another place is refused, and so is a
    share token that does not decode to a project.
*/
struct KVPullLink
{
    juce::int64 projectId = 0;
    int branchId = 0;
    int revisionId = 0;
    int softwareId = 0;
    juce::String folder;
    juce::String file;

    /** Turns a share token into the project id, or -1 when it does not decode. */
    using TokenDecoder = std::function<juce::int64 (const juce::String&)>;

    /** Whether the text is a pull link at all (it holds "korvan://"). */
    static bool isLink (const juce::String& text);

    /** The query values of the link, in order, decoded as a URL query. */
    static juce::StringArray queryValues (const juce::String& text);

    /** The link's revision, or nothing when a value fails its check. */
    static std::optional<KVPullLink> parse (const juce::String& text, const TokenDecoder& decode);

    /** The folder the revision is pulled into: the folder and then the file inside the pull
        root; an invalid file when either name cannot be used. */
    juce::File targetIn (const juce::File& pullRoot) const;
};
