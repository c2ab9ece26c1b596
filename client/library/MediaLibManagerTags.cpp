// The user's tags: the list fetched from the server, tags created and deleted, and tags bound
// to items (items that exist only here keep their bindings in the database until uploaded).

#include "client/library/MediaLibManager.h"

#include "client/library/KVMediaLibFile.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/IUserDataManager.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVMediaLibTag.h"
#include "client/model/records/KVUser.h"
#include "client/net/Web.h"
#include "platform/KVNotificationCenter.h"

juce::String MediaLibManager::tagsServerName (juce::String const& type)
{
    if (type == "GENRES")
        return "genre";
    if (type == "MOOD")
        return "mood";
    return {};
}

juce::Array<KVMediaLibTag*> MediaLibManager::accessTags()
{
    const juce::ScopedLock guard (getLibraryLock());
    return tags;
}

KVMediaLibTag* MediaLibManager::accessTagByID (int id)
{
    const juce::ScopedLock guard (getLibraryLock());
    const auto found = tagTable.find (id);
    return found != tagTable.end() ? found->second : nullptr;
}

void MediaLibManager::syncTagsWithServer()
{
    juce::var reply;

    // Without the server's list the tags stay as they were; before the first list that is
    // what the local database holds, which the sync writes back and the items' tags resolve to.
    const auto keepTags = [this] { loadStoredTags(); };

    try
    {
        // A reply that is no list keeps the known tags, as a failed call does.
        reply = WEB::listReply (WEB::GET (URL_BASE() + "/media/tags", Api::username(), Api::password(), 30, WEB::listReplyBytes));
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        keepTags();
        return;
    }
    catch (...)
    {
        keepTags();
        return;
    }

    const juce::ScopedLock guard (getLibraryLock());
    tags.clear();
    tagTable.clear();

    for (const auto& element : *reply.getArray())
    {
        // An item's tempo is a property of its own, never a tag.
        if (KVJson::text (element, "type").toUpperCase() == "TEMPO")
            continue;

        auto* tag = tagRecords.add (new KVMediaLibTag (element));
        tags.add (tag);
        tagTable.emplace (tag->getIdent(), tag);
    }
}

void MediaLibManager::addTag (juce::String const& type, juce::String const& value)
{
    int id = 0;

    try
    {
        // The form's values are escaped: a value with "&" or "=" stays one value.
        const auto body = "type=" + Api::escape (type.toStdString()) + "&value=" + Api::escape (value.toStdString());
        const auto reply = KVJson::parse (WEB::POST (URL_BASE() + "/media/tags/new", body, Api::username(), Api::password(), 30));
        id = KVJson::integer (reply, "id");
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        return;
    }

    if (id < 1)
        return;

    auto* self = IUserDataManager::getManager()->GetSelf();
    KVMediaLibTag* tag = nullptr;
    {
        const juce::ScopedLock guard (getLibraryLock());
        tag = tagRecords.add (new KVMediaLibTag (id, tagsServerName (type), value, self != nullptr ? (int) self->GetId() : 0));
        tags.add (tag);
        tagTable.emplace (id, tag);
    }

    database->addTagToMediaLib (tag);
    broadcastTagsForPlugins (false, tag);
}

void MediaLibManager::deleteTag (KVMediaLibTag* tag)
{
    if (tag == nullptr)
        return;

    const int id = tag->getIdent();

    try
    {
        WEB::HTTP_DELETE (URL_BASE() + "/media/tags/" + std::to_string (id), "", Api::username(), Api::password(), 30);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        return;
    }

    database->removeTagFromMediaLib (id);

    const juce::ScopedLock guard (getLibraryLock());
    tags.removeAllInstancesOf (tag);
    for (auto found = tagTable.begin(); found != tagTable.end();)
        found = found->second == tag ? tagTable.erase (found) : std::next (found);

    // No item keeps the deleted tag. The record itself stays allocated while the service
    // lives, since a view may still hold it.
    for (auto* node : getMediaLib (false, true))
        node->getTags().removeAllInstancesOf (tag);
}

bool MediaLibManager::bindTagToItem (KVMediaLibFile* item, KVMediaLibTag* tag)
{
    if (item == nullptr || tag == nullptr)
        return false;

    if (item->isOffline())
    {
        database->bindTagOffline (item, tag);
        return true;
    }

    try
    {
        WEB::POST (URL_BASE() + "/media/" + std::to_string (item->getID()) + "/tag/" + std::to_string (tag->getIdent()),
                   "", Api::username(), Api::password(), 30);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        return false;
    }

    database->bindTagToItem (tag, item);
    {
        const juce::ScopedLock guard (getLibraryLock());
        item->getTags().addIfNotAlreadyThere (tag);
    }
    broadcastPresetsForPlugins (true, nullptr);
    return true;
}

bool MediaLibManager::unBindTagFromItem (KVMediaLibFile* item, KVMediaLibTag* tag)
{
    if (item == nullptr || tag == nullptr)
        return false;

    if (item->isOffline())
    {
        database->unbindTagOffline (item, tag);
        return true;
    }

    try
    {
        WEB::HTTP_DELETE (URL_BASE() + "/media/" + std::to_string (item->getID()) + "/tag/" + std::to_string (tag->getIdent()),
                          "", Api::username(), Api::password(), 30);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        return false;
    }

    database->unBindTagToItem (tag, item);
    {
        const juce::ScopedLock guard (getLibraryLock());
        item->getTags().removeAllInstancesOf (tag);
    }
    broadcastPresetsForPlugins (true, nullptr);
    return true;
}

void MediaLibManager::bindMultipleTags (juce::Array<KVMediaLibTag*> const& tagList, juce::Array<KVMediaLibFile*> const& items)
{
    for (auto* tag : tagList)
        for (auto* item : items)
            bindTagToItem (item, tag);
}

void MediaLibManager::createMultipleTags (juce::String const& genres, juce::String const& moods, juce::String const& types)
{
    if (genres.isNotEmpty())
        addTagsForType (genres, "GENRES");
    if (moods.isNotEmpty())
        addTagsForType (moods, "MOOD");
    if (types.isNotEmpty())
        addTagsForType (types, "TYPE");

    tellListeners ([] (Listener& l) { l.tagsAdded(); });
    KVNotificationCenter::displayMessage ("Added tags", "You have successfully added new tags", {}, 0);
}

void MediaLibManager::addTagsForType (juce::String const& list, juce::String const& type)
{
    // A comma inside double or single quotes does not split; the quotes stay in the token.
    for (auto token : juce::StringArray::fromTokens (list, ",", "\"'"))
    {
        token = token.trim();
        if (token.isNotEmpty())
            addTag (type, token);
    }
}
