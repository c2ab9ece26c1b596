/*
 * Copies one portfolio object of the server into public fields; the cover image, file and video
 * address are kept as texts.
 */
#include "client/model/records/KVPortfolio.h"

#include "client/model/KVJson.h"

KVPortfolio::KVPortfolio (const juce::var& object)
{
    title = KVJson::utf8 (object, "title");
    type = KVJson::integer (object, "type");
    description = KVJson::utf8 (object, "description");
    coverImage = KVJson::utf8 (object, "cover_image");
    file = KVJson::utf8 (object, "file");
    videoUrl = KVJson::utf8 (object, "video_url");
}
