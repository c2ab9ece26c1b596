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

    /** A request's JSON body, read through the bounded door: the requests come from outside. */
    inline juce::var parse (const std::string& body)
    {
        return KVSafeJson::parse (juce::String::fromUTF8 (body.c_str(), (int) body.size()));
    }

    inline juce::var number (long long value)  { return juce::var ((juce::int64) value); }
}
