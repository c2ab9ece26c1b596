/*
 * Reads a skill object and, through the same constructor, the whole tree below it.
 */
#include "client/model/records/KVSkill.h"

#include "client/model/KVJson.h"

KVSkill::KVSkill (const juce::var& object)
{
    description = KVJson::utf8 (object, "description");
    level = KVJson::integer (object, "skill_level");

    // "skill_id" names the skill inside a user's profile, "id" in the reference list.
    id = KVJson::largeInteger (object, "skill_id");
    // An id of 0 counts as missing. With skill_id 7 and id 3 the result is 7; with skill_id absent
    // it is 3.
    if (id == 0)
        id = KVJson::largeInteger (object, "id");

    title = KVJson::utf8 (object, "title");
    thumbnail = KVJson::utf8 (object, "thumbnail");
    count = KVJson::integer (object, "count");

    if (auto* list = KVJson::elements (KVJson::value (object, "children")))
        for (const auto& child : *list)
            children.emplace_back (child);
}
