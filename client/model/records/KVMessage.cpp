/*
 * Reads one chat message with its attachments, and supplies the empty message with its very early
 * time.
 */
#include "client/model/records/KVMessage.h"

#include "client/model/KVJson.h"
#include "platform/KVUtf8.h"

KVMessage::KVMessage()
    : time (0, 0, 0, 0, 0, 0, 0, true)
{
}

KVMessage::KVMessage (const juce::var& object)
{
    id = KVJson::largeInteger (object, "id");
    participantId = KVJson::largeInteger (object, "participant_id");
    title = KVJson::utf8 (object, "title");
    text = KVJson::utf8 (object, "message");
    // The raw text is kept because the time is computed from it at the end; "3600" gives one hour
    // after the start of 1970, UTC.
    timeText = KVJson::utf8 (object, "time");
    readMarker = KVJson::integer (object, "ridden");

    if (auto* list = KVJson::elements (KVJson::value (object, "attachments")))
        for (const auto& element : *list)
            attachments.emplace_back (element);

    // The leading number of the time text, in seconds since 1970.
    time = KVJson::secondsToTime (KVJson::parseInt64Clamped (KVUtf8::text (timeText)));
}
