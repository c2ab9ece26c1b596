#include "platform/KVWorkFileNames.h"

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
    return markStart > 1 && name.startsWithChar ('.') && name.substring (markStart, idStart) == besideStagingMark
        && isStagingId (name.substring (idStart));
}

juce::String KVWorkFileNames::downloadTargetName (const juce::String& name)
{
    // The extension is what follows the last dot, as the framework takes it when it names the
    // hidden file after its target.
    const int dot = name.lastIndexOfChar ('.');
    const auto stem = dot > 0 ? name.substring (0, dot) : name;
    const auto extension = dot > 0 ? name.substring (dot) : juce::String();

    const auto mark = stem.lastIndexOf ("_temp");
    if (! stem.startsWithChar ('.') || mark <= 1)
        return {};

    const auto suffix = stem.substring (mark + 5);
    if (suffix.isEmpty() || ! suffix.containsOnly ("0123456789abcdefABCDEF"))
        return {};

    return stem.substring (1, mark) + extension;
}

bool KVWorkFileNames::isPassedOver (const juce::String& name)
{
    return isStagingName (name) || downloadTargetName (name).isNotEmpty();
}
