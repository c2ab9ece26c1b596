#pragma once

// How the tag views order and colour tags: by type (untyped, then moods, then genres; other
// types rank with the untyped ones), then by value without case; or by value alone.

#include "plugin/presets/KVMediaLibTag.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <map>
#include <vector>

namespace TagOrder
{
    /** tagTypeSequenceMap: "" → 0, "mood" → 1, "genre" → 2; any other type → 0. */
    inline int typeRank (const juce::String& type)
    {
        static const std::map<juce::String, int> tagTypeSequenceMap { { "", 0 }, { "mood", 1 }, { "genre", 2 } };
        const auto found = tagTypeSequenceMap.find (type);
        return found != tagTypeSequenceMap.end() ? found->second : 0;
    }

    /** tagTypeColourMap: the toggled colour of a tag of the type in the tag pool. */
    inline juce::Colour typeColour (const juce::String& type)
    {
        static const std::map<juce::String, juce::Colour> tagTypeColourMap {
            { "genre", juce::Colour (0, 0, 255) }, { "mood", juce::Colour (255, 0, 0) },
            { "", juce::Colour (128, 0, 128) },    { "default", juce::Colour (128, 128, 128) } };
        const auto found = tagTypeColourMap.find (type);
        return found != tagTypeColourMap.end() ? found->second : tagTypeColourMap.at ("default");
    }

    inline bool lessByName (const KVMediaLibTag& a, const KVMediaLibTag& b)
    {
        return a.getValue().compareIgnoreCase (b.getValue()) < 0;
    }

    inline bool lessByType (const KVMediaLibTag& a, const KVMediaLibTag& b)
    {
        const auto ra = typeRank (a.getType()), rb = typeRank (b.getType());
        return ra != rb ? ra < rb : lessByName (a, b);
    }

    /** Sorts pairs that hold a `tag` pointer, keeping each pair whole (stable for equal keys). */
    template <typename Pair>
    void sortPairs (std::vector<Pair>& pairs, bool byType)
    {
        std::stable_sort (pairs.begin(), pairs.end(), [byType] (const Pair& a, const Pair& b)
        {
            return byType ? lessByType (*a.tag, *b.tag) : lessByName (*a.tag, *b.tag);
        });
    }
}
