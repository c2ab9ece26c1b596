#pragma once

// What the JSON door promises of every value it gives, checked by the targets that reach it:
// its texts (names too) are valid UTF-8, and it holds no more nesting, values, distinct names
// or members of one object than the door's default bounds.

#include "FuzzSupport.h"

#include "common/json/KVSafeJson.h"

#include <algorithm>
#include <set>
#include <string>

namespace kvfuzz
{
    struct JsonShape
    {
        int depth = 0;
        size_t values = 0;
        size_t widestObject = 0;
        std::set<std::string> names;
    };

    inline void measureJson (const juce::var& value, int depth, JsonShape& shape)
    {
        ++shape.values;

        if (value.isString())
            require (isCleanText (value.toString()), "a text the JSON door gives is valid UTF-8");

        if (const auto* elements = value.getArray())
        {
            shape.depth = std::max (shape.depth, depth);
            for (const auto& element : *elements)
                measureJson (element, depth + 1, shape);
        }
        else if (auto* object = value.getDynamicObject())
        {
            shape.depth = std::max (shape.depth, depth);
            const auto& members = object->getProperties();
            shape.widestObject = std::max (shape.widestObject, (size_t) members.size());

            for (const auto& member : members)
            {
                const auto name = member.name.toString();
                require (isCleanText (name), "a member name the JSON door gives is valid UTF-8");
                shape.names.insert (bytesOf (name));
                measureJson (member.value, depth + 1, shape);
            }
        }
    }

    /** Checks a value given by the door under its default bounds. */
    inline void checkJsonValue (const juce::var& value)
    {
        JsonShape shape;
        measureJson (value, 1, shape);

        require (shape.depth <= KVSafeJson::maxDepth, "the JSON door gives no deeper nesting than its bound");
        require (shape.values <= KVSafeJson::defaultMaxValues, "the JSON door gives no more values than its bound");
        require (shape.names.size() <= KVSafeJson::defaultMaxNames, "the JSON door gives no more distinct names than its bound");
        require (shape.widestObject <= KVSafeJson::defaultMaxMembers, "the JSON door gives no object wider than its bound");
    }
}
