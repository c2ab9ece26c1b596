/*
 * Builds a media library tag from a server object or from separate values; with no setters, a tag
 * changes only by assigning another over it.
 */
#include "client/model/records/KVMediaLibTag.h"

#include "client/model/KVJson.h"

KVMediaLibTag::KVMediaLibTag (const juce::var& json)
    : id (KVJson::integer (json, "id")),
      type (KVJson::text (json, "type")),
      value (KVJson::text (json, "value")),
      userId (KVJson::integer (json, "user_id"))
{
}

KVMediaLibTag::KVMediaLibTag (int tagId, juce::String const& tagType, juce::String const& tagValue, int owner)
    : id (tagId), type (tagType), value (tagValue), userId (owner)
{
}
