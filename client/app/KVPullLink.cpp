/*
 * Turns the text of a pull link into checked values and then into a file below a given root.
 * parse() takes the raw values from queryValues() by position, converts them and gives back a link
 * only when the ids are positive and both names are single path components; targetIn() builds the
 * path from those names.
 */
#include "client/app/KVPullLink.h"

#include "platform/KVPathNames.h"

bool KVPullLink::isLink (const juce::String& text)
{
    return text.contains ("korvan://");
}

juce::StringArray KVPullLink::queryValues (const juce::String& text)
{
    // The link may come as one argument of a whole command line: it ends at white space.
    auto link = text.fromFirstOccurrenceOf ("korvan://", true, false);
    link = link.upToFirstOccurrenceOf (" ", false, false).trim();

    juce::StringArray values;
    if (! link.contains ("?"))
        return values;

    for (const auto& pair : juce::StringArray::fromTokens (link.fromFirstOccurrenceOf ("?", false, false), "&", {}))
    {
        // An empty pair takes no position: "a=1&&b=2" gives two values. A pair without "=" does
        // take one, as an empty string.
        if (pair.isEmpty())
            continue;
        const auto value = pair.contains ("=") ? pair.fromFirstOccurrenceOf ("=", false, false) : juce::String();
        // The plus signs go first, so that an escaped one ("%2B") is still a plus after decoding.
        values.add (juce::URL::removeEscapeChars (value.replaceCharacter ('+', ' ')));
    }

    return values;
}

std::optional<KVPullLink> KVPullLink::parse (const juce::String& text, const TokenDecoder& decode)
{
    if (! isLink (text))
        return std::nullopt;

    // An escaped zero byte would cut a name short when decoded: such a link names nothing.
    if (text.containsIgnoreCase ("%00"))
        return std::nullopt;

    const auto values = queryValues (text);
    if (values.size() < 6)
        return std::nullopt;

    KVPullLink link;
    // Without a decoder the id is -1, which the check for positive ids below refuses.
    link.projectId = decode != nullptr ? decode (values[0]) : -1;
    link.branchId = values[1].getIntValue();
    link.revisionId = values[2].getIntValue();
    link.softwareId = values[3].getIntValue();
    link.folder = values[4];
    link.file = values[5];

    if (link.file.length() >= 2 && link.file.startsWithChar ('"') && link.file.endsWithChar ('"'))
        link.file = link.file.substring (1, link.file.length() - 1);
    else if (link.file.startsWithChar ('"') || link.file.endsWithChar ('"'))
        link.file = link.file.trimCharactersAtStart ("\"").trimCharactersAtEnd ("\"");

    if (link.projectId <= 0 || link.revisionId <= 0 || link.branchId <= 0 || link.softwareId <= 0)
        return std::nullopt;

    if (! isSinglePathComponent (link.folder) || ! isSinglePathComponent (link.file))
        return std::nullopt;

    return link;
}

juce::File KVPullLink::targetIn (const juce::File& pullRoot) const
{
    const auto folderPath = childOf (pullRoot, folder);
    if (folderPath == juce::File())
        return {};
    return childOf (folderPath, file);
}
