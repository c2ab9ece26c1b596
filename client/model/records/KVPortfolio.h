#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** One portfolio entry of a user profile. */
class KVPortfolio
{
public:
    KVPortfolio() = default;
    explicit KVPortfolio (const juce::var& object);

    std::string title;
    int type = 0;
    std::string description;
    std::string coverImage;
    std::string file;
    std::string videoUrl;
};
