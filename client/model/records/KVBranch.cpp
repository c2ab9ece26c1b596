/*
 * Reads a branch from a server object, or makes one from just an id and a name. The revision list
 * starts empty either way and grows through addRevision.
 */
#include "client/model/records/KVBranch.h"

#include "client/model/KVJson.h"

KVBranch::KVBranch (juce::var object)
{
    id = KVJson::integer (object, "id");
    projectId = KVJson::integer (object, "project_id");
    name = KVJson::text (object, "version_name");
    userId = KVJson::largeInteger (object, "user_id");

    // Without a mixdown object both prelisten fields stay as the base class left them.
    if (KVJson::present (object, "mixdown"))
    {
        const auto mixdown = object.getProperty ("mixdown", {});
        prelistenUrl = KVJson::text (mixdown.getProperty ("link", ""));
        prelistenName = KVJson::text (mixdown.getProperty ("file_name", ""));
    }
}

KVBranch::KVBranch (int branchId, const juce::String& branchName)
    : id (branchId), name (branchName)
{
}
