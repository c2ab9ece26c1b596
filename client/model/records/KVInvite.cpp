/*
 * Fills an invitation either from a list element or from the reply to one just sent. The two
 * replies use different key names, so each source has its own mapping.
 */
#include "client/model/records/KVInvite.h"

#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVUser.h"
#include "client/model/records/KorvanthellProject.h"

namespace
{
    // Gives 0 while the manager has no own user record, so callers need no null check.
    juce::int64 currentUserId()
    {
        auto* self = IUserDataManager::getManager()->GetSelf();
        return self != nullptr ? self->GetId() : 0;
    }
}

KVInvite::KVInvite (juce::var& object)
{
    updateInfos (object);
}

KVInvite::KVInvite (juce::var& reply, KorvanthellProject& project, juce::String& text)
{
    id = KVJson::integer (reply, "id");
    // This reply calls the recipient "user_id", while a list element calls it "to_user".
    recipientId = KVJson::integer (reply, "user_id");
    senderId = (int) currentUserId();
    projectId = project.getUuid();
    name = project.getName();
    message = text;
    status = 0;
    sent = true;
    // Sent just now, for the project in its picture (the list shows both until the next refresh
    // brings the service's own).
    date = juce::Time::getCurrentTime();
    picture.setThumbnailURL (project.getThumbnailURL());
}

void KVInvite::updateInfos (juce::var& object)
{
    id = KVJson::integer (object, "id");
    senderId = KVJson::integer (object, "from_user");
    recipientId = KVJson::integer (object, "to_user");
    // This reply names the project's id "job_id".
    projectId = KVJson::integer (object, "job_id");
    status = KVJson::integer (object, "status");
    message = KVJson::text (object, "message");
    name = KVJson::text (object, "name");
    // The direction is worked out here by comparing ids, so senderId has to be read first:
    // from_user 7 counts as sent when the current user's id is 7.
    sent = (juce::int64) senderId == currentUserId();
    date = KVJson::secondsToTime (KVJson::largeInteger (object, "date"));
    picture.setThumbnailURL (KVJson::text (object, "thumbnail"));
}
