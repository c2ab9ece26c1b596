#pragma once

// Small builders of the local service's JSON texts.

#include "common/json/KVSafeJson.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace demo
{
    using Field = std::pair<const char*, juce::var>;

    inline juce::var object (std::initializer_list<Field> fields)
    {
        auto* made = new juce::DynamicObject();
        for (const auto& field : fields)
            made->setProperty (field.first, field.second);
        return juce::var (made);
    }


    inline std::string text (const juce::var& value)
    {
        return juce::JSON::toString (value, true).toStdString();
    }

    /** What a request's JSON body may cost. The longest are a revision's description (a
        line of a few values for each file of the project) and a library upload's list of
        items; a hundred thousand files stay within. */
    inline KVSafeJson::Limits bodyLimits()
    {
        KVSafeJson::Limits limits;
        limits.maxBytes = (size_t) 16 << 20;
        limits.maxValues = 1000000;
        return limits;
    }

    /** A request's JSON body, read through the bounded door from its bytes: the requests
        come from outside, and bytes that are not UTF-8 are refused. */
    inline juce::var parse (const std::string& body)
    {
        return KVSafeJson::parseBytes (body.data(), body.size(), bodyLimits());
    }

    inline juce::var number (long long value)  { return juce::var ((juce::int64) value); }
}
