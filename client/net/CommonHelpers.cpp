#include "client/net/CommonHelpers.h"

#include "client/library/KVMediaLibFile.h"
#include "client/model/records/KVMediaLibTag.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace WEB
{
    juce::StringArray parseWildCards (juce::String& list)
    {
        juce::StringArray patterns;
        patterns.addTokens (list, ";,", "\"'");
        patterns.trim();
        patterns.removeEmptyStrings (true);
        return patterns;
    }
}

juce::String storageSizeToString (int64_t bytes)
{
    static const char* const units[] = { "B", "KB", "MB", "GB" };
    double value = (double) bytes;
    int unit = 0;

    while (unit < 3 && (int64_t) (value / 1024.0) >= 1)
    {
        value /= 1024.0;
        ++unit;
    }

    const int places = (bytes >= 1024 && (bytes & 1023) != 0) ? 2 : 0;
    return juce::String (value, places) + units[unit];
}

FILE* kvFileOpen (juce::String path, juce::String mode)
{
    return std::fopen (path.toRawUTF8(), mode.toRawUTF8());
}

std::unique_ptr<juce::Array<juce::int64>> getCommonTagsForFiles (juce::Array<KVMediaLibFile*>& items)
{
    auto result = std::make_unique<juce::Array<juce::int64>>();
    std::set<juce::int64> common;
    bool first = true;

    for (auto* item : items)
    {
        std::set<juce::int64> ids;

        if (item != nullptr)
            for (auto* tag : item->getTags())
                if (tag != nullptr)
                    ids.insert ((juce::int64) tag->getIdent());

        if (first)
        {
            common = std::move (ids);
            first = false;
        }
        else
        {
            std::set<juce::int64> both;
            std::set_intersection (common.begin(), common.end(), ids.begin(), ids.end(),
                                   std::inserter (both, both.begin()));
            common = std::move (both);
        }
    }

    for (auto id : common)
        result->add (id);

    return result;
}
