/*
 * Reads one chat room from a server object, building a participant or message record in place from
 * each nested element.
 */
#include "client/model/records/KVConversation.h"

#include "client/model/KVJson.h"

KVConversation::KVConversation (const juce::var& object)
{
    id = KVJson::largeInteger (object, "id");
    title = KVJson::utf8 (object, "title");
    status = KVJson::integer (object, "status");
    projectId = KVJson::largeInteger (object, "project_id");

    // A null list is skipped, so the room then has no participants.
    if (auto* list = KVJson::elements (KVJson::value (object, "participants")))
        for (const auto& element : *list)
            participants.emplace_back (element);

    // A room carries either its last message or, when that one has no text, its messages.
    const auto last = KVJson::value (object, "last_message");

    // A last message with text wins, and the room then holds just that one even if a list came
    // along too.
    if (KVJson::text (last, "message").isNotEmpty())
    {
        messages.emplace_back (last);
    }
    else if (auto* list = KVJson::elements (KVJson::value (object, "messages")))
    {
        for (const auto& element : *list)
            messages.emplace_back (element);
    }

    type = KVJson::text (object, "type");
}
