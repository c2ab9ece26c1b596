#pragma once

// Small builders of JSON texts for the local service's demo content.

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

    inline juce::var parse (const std::string& body)
    {
        return juce::JSON::parse (juce::String::fromUTF8 (body.c_str(), (int) body.size()));
    }

    inline juce::var number (long long value)  { return juce::var ((juce::int64) value); }

    /** The value of one field of a URL-encoded form body. */
    inline juce::String formValue (const std::string& body, const juce::String& key)
    {
        juce::StringArray fields;
        fields.addTokens (juce::String::fromUTF8 (body.c_str(), (int) body.size()), "&", {});
        for (const auto& field : fields)
            if (field.upToFirstOccurrenceOf ("=", false, false) == key)
                return juce::URL::removeEscapeChars (field.fromFirstOccurrenceOf ("=", false, false).replaceCharacter ('+', ' '));
        return {};
    }

    /** A fixed moment of the demo's time line (seconds since 1970): days before 15 Dec 2026, so
        the demo reads the same on every run. */
    inline long long daysAgo (int days, int hour = 12)
    {
        constexpr long long anchor = 1797336000;   // 2026-12-15 12:00 UTC
        return anchor - (long long) days * 86400 + (hour - 12) * 3600LL;
    }
}
