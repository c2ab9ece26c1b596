#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** One musical style of the server's reference list. */
class KVStyle
{
public:
    KVStyle() = default;
    explicit KVStyle (const juce::var& object);

    juce::int64 GetId() const    { return id; }
    std::string GetName() const  { return name; }

    juce::int64 id = 0;
    std::string name;
};
