#pragma once

#include <juce_core/juce_core.h>

#include <string>

/**
    How the records read the server's JSON: every key with a default, never failing.

    A missing key reads as the text of one blank (" "), which is a non-empty text and the
    number 0; a key present with JSON null reads as empty text and 0. A value of another shape
    (an array where an object was expected, a number where a text was) is converted the way
    juce::var converts it, so a malformed reply still yields a record.
*/
namespace KVJson
{
    /** The value of a key, or the one-blank text when the key is missing (or the value is no
        object at all). */
    inline juce::var value (const juce::var& object, const char* key)
    {
        return object.getProperty (juce::Identifier (key), juce::var (" "));
    }

    /** The value's text form; an object or an array where a text was expected reads as
        empty text (the framework would write the object's memory address). */
    inline juce::String text (const juce::var& v)
    {
        if (v.isObject() || v.isArray())
            return {};
        return v.toString();
    }

    inline juce::String text (const juce::var& object, const char* key)
    {
        return text (value (object, key));
    }

    inline std::string utf8 (const juce::var& object, const char* key)
    {
        return text (object, key).toStdString();
    }

    /** A whole number: a number with its fraction cut, a text parsed as a decimal number (0
        when it does not start with one), true as 1, null as 0. */
    inline juce::int64 largeInteger (const juce::var& v)
    {
        if (v.isString())
            return v.toString().getLargeIntValue();
        if (v.isDouble())
            return (juce::int64) (double) v;
        return (juce::int64) v;
    }

    inline juce::int64 largeInteger (const juce::var& object, const char* key)
    {
        return largeInteger (value (object, key));
    }

    /** A whole number kept in 32 bits (the low 32 bits of a larger one). */
    inline int integer (const juce::var& object, const char* key)
    {
        return (int) (juce::uint32) (juce::uint64) largeInteger (object, key);
    }

    inline double number (const juce::var& object, const char* key)
    {
        const auto v = value (object, key);
        return v.isString() ? v.toString().getDoubleValue() : (double) v;
    }

    inline bool truth (const juce::var& object, const char* key)
    {
        return (bool) value (object, key);
    }

    /** True when the key is present and its value is not null. */
    inline bool present (const juce::var& object, const char* key)
    {
        if (auto* o = object.getDynamicObject())
            if (o->hasProperty (juce::Identifier (key)))
                return ! o->getProperty (juce::Identifier (key)).isVoid();
        return false;
    }

    /** The elements of an array value; null when the value is no array. */
    inline const juce::Array<juce::var>* elements (const juce::var& v)
    {
        return v.getArray();
    }
}
