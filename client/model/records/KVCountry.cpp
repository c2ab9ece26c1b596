/*
 * Copies one country object of the server into plain public fields, keeping texts as UTF-8 strings
 * and codes as integers.
 */
#include "client/model/records/KVCountry.h"

#include "client/model/KVJson.h"

KVCountry::KVCountry (const juce::var& object)
{
    id = KVJson::largeInteger (object, "id");
    iso = KVJson::utf8 (object, "iso");
    iso3 = KVJson::utf8 (object, "iso3");
    name = KVJson::utf8 (object, "name");
    nicename = KVJson::utf8 (object, "nicename");
    numcode = KVJson::integer (object, "numcode");
    phonecode = KVJson::integer (object, "phonecode");
}
