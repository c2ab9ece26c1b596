/*
 * Fills one style record from the name and id of a server object.
 */
#include "client/model/records/KVStyle.h"

#include "client/model/KVJson.h"

KVStyle::KVStyle (const juce::var& object)
{
    name = KVJson::utf8 (object, "name");
    id = KVJson::largeInteger (object, "id");
}
