#pragma once

#include <juce_core/juce_core.h>

/** One tag of the media library: a typed text (a genre, a mood, ...) owned by a user. */
class KVMediaLibTag
{
public:
    /** Reads a tag object of the server: "id", "type", "value", "user_id". */
    explicit KVMediaLibTag (const juce::var& json);
    KVMediaLibTag (int id, juce::String const& type, juce::String const& value, int userID);

    int getIdent() const            { return id; }
    juce::String getType() const    { return type; }
    juce::String getValue() const   { return value; }
    int getUserID() const           { return userId; }

private:
    int id = 0;
    juce::String type;
    juce::String value;
    int userId = 0;
};
