/*
 * Reads one chat room member from a server object; the participant id and user id are separate
 * numbers.
 */
#include "client/model/records/KVParticipant.h"

#include "client/model/KVJson.h"

KVParticipant::KVParticipant (const juce::var& object)
{
    id = KVJson::largeInteger (object, "id");
    userId = KVJson::integer (object, "user_id");
    role = KVJson::integer (object, "role");
    active = KVJson::integer (object, "active");
}
