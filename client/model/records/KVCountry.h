#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** One country of the server's reference list; its users read the fields directly. */
class KVCountry
{
public:
    KVCountry() = default;
    explicit KVCountry (const juce::var& object);

    juce::int64 id = 0;
    std::string iso;
    std::string name;
    std::string nicename;
    std::string iso3;
    int numcode = 0;
    int phonecode = 0;
};
