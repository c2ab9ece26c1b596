#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** One node of the server's skill tree, copied deeply with its children. */
class KVSkill
{
public:
    KVSkill() = default;
    /** Reads one skill object, its "children" recursively. */
    explicit KVSkill (const juce::var& object);

    juce::int64 GetId() const                        { return id; }
    std::string GetTitle() const                     { return title; }
    std::vector<KVSkill>& GetChildren()              { return children; }
    const std::vector<KVSkill>& GetChildren() const  { return children; }

    juce::int64 id = 0;
    int level = 0;
    std::string description;
    std::string title;
    std::string thumbnail;
    int count = 0;
    std::vector<KVSkill> children;
};
