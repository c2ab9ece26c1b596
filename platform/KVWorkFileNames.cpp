/*
 * Builds and recognises working names from their text alone, without looking at the disk.
 * workFileNameFor() and downloadTargetName() split names with the same stemAndExtension(), so a
 * change to the pattern in one needs the same change in the other. isPassedOver() joins the
 * staging and hidden-file tests.
 */
#include "platform/KVWorkFileNames.h"

#include <utility>

const juce::String KVWorkFileNames::innerStagingPrefix (".korvanthell-pulling-");
const juce::String KVWorkFileNames::besideStagingMark (".pulling-");

bool KVWorkFileNames::isStagingId (const juce::String& text)
{
    return text.length() == stagingIdLength && text.containsOnly ("0123456789abcdef");
}

bool KVWorkFileNames::isInnerStagingName (const juce::String& name)
{
    return name.startsWith (innerStagingPrefix) && isStagingId (name.substring (innerStagingPrefix.length()));
}

bool KVWorkFileNames::isStagingName (const juce::String& name)
{
    if (isInnerStagingName (name))
        return true;

    // ".<name>.pulling-<id>", whatever the name of the folder pulled into.
    const int idStart = name.length() - stagingIdLength;
    const int markStart = idStart - besideStagingMark.length();
    // Counting from the end lets the folder's name itself hold the mark. For
    // ".a.pulling-0123456789ab" idStart is 11 and markStart 2; a markStart of 1 would mean an
    // empty name, and a short name gives a negative one, refused before any substring is taken.
    return markStart > 1 && name.startsWithChar ('.') && name.substring (markStart, idStart) == besideStagingMark
        && isStagingId (name.substring (idStart));
}

namespace
{
    /** The name split where the framework splits it when it names a hidden file after its
        target: the extension is what follows the last dot, unless that dot starts the name. */
    std::pair<juce::String, juce::String> stemAndExtension (const juce::String& name)
    {
        // "a.tar.gz" splits into "a.tar" and ".gz"; ".bashrc" stays whole.
        const int dot = name.lastIndexOfChar ('.');
        if (dot <= 0)
            return { name, {} };
        return { name.substring (0, dot), name.substring (dot) };
    }
}

juce::String KVWorkFileNames::workFileNameFor (const juce::String& targetName, juce::uint32 suffix)
{
    const auto [stem, extension] = stemAndExtension (targetName);
    return "." + stem + "_temp" + juce::String::toHexString ((juce::int64) suffix) + extension;
}

juce::String KVWorkFileNames::downloadTargetName (const juce::String& name)
{
    const auto [stem, extension] = stemAndExtension (name);

    // The last mark counts, as the target's own name may hold one: ".my_temp_temp1f.wav" gives
    // "my_temp.wav". A mark at 1 leaves no name.
    const auto mark = stem.lastIndexOf ("_temp");
    if (! stem.startsWithChar ('.') || mark <= 1)
        return {};

    const auto suffix = stem.substring (mark + 5);
    // The empty check is needed because containsOnly() is true for empty text.
    if (suffix.isEmpty() || ! suffix.containsOnly ("0123456789abcdefABCDEF"))
        return {};

    return stem.substring (1, mark) + extension;
}

bool KVWorkFileNames::isPassedOver (const juce::String& name)
{
    return isStagingName (name) || downloadTargetName (name).isNotEmpty();
}
