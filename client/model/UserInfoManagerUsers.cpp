// The user-data manager: contacts, the cache of other users and the user queries.

#include "client/model/UserInfoManager.h"

#include "client/comm/KVIpcServer.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVUser.h"
#include "client/model/UserInfoManagerDownloadUserThread.h"
#include "client/net/ThreadsManager.h"
#include "client/net/Web.h"

std::vector<KVUser*> UserInfoManager::GetContacts()
{
    contactsLoading = true;
    juce::var reply;

    // Plug-ins that asked during the load hear the list when it ends: the new one, or after a
    // failed load the one they would have heard before it.
    const auto loadEnded = [this]
    {
        contactsLoading = false;
        if (auto* link = KVIpcServer::getInstance())
            link->broadcastContacts();
    };

    try
    {
        // A reply that is no list throws like a failed call: the known contacts stay.
        reply = WEB::listReply (WEB::GET (URL_BASE() + "/users/contacts", getUN(), getPW(), 30, WEB::listReplyBytes));
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        loadEnded();
        return {};
    }
    catch (...)
    {
        loadEnded();
        return {};
    }

    std::vector<KVUser*> copy;
    {
        const juce::ScopedLock guard (usersLock);
        const auto& elements = *reply.getArray();

        // Holders of a contact that is still a contact see its new data...
        for (const auto& element : elements)
        {
            const auto id = KVJson::text (element, "id").getLargeIntValue();
            for (auto* contact : contacts)
            {
                if (contact->GetId() == id)
                {
                    contact->updateWithNewVarObj (element);
                    break;
                }
            }
        }

        // ...while the list itself is made anew in the reply's order. The records taken out
        // stay alive for whoever still holds them.
        contacts.clear();

        for (const auto& element : elements)
        {
            auto record = std::make_unique<KVUser> (element);
            contacts.push_back (record.get());
            ownedRecords.push_back (std::move (record));
        }

        copy = contacts;
    }

    loadEnded();
    return copy;
}

std::vector<KVUser*> UserInfoManager::AccessContactList()
{
    const juce::ScopedLock guard (usersLock);
    return contacts;
}

void UserInfoManager::contactsRequested()
{
    // A running load sends the list itself when it ends.
    if (! contactsLoading)
        if (auto* link = KVIpcServer::getInstance())
            link->broadcastContacts();
}

KVUser* UserInfoManager::AccessUserById (juce::int64 userId)
{
    const juce::ScopedLock guard (usersLock);

    auto* self = currentUser.load();
    if (self != nullptr && self->GetId() == userId)
        return self;

    for (auto* contact : contacts)
        if (contact->GetId() == userId)
            return contact;

    const auto cached = userCache.find (userId);
    if (cached != userCache.end())
        return cached->second.get();

    auto* placeholder = (userCache[userId] = std::make_unique<KVUser>()).get();

    auto* download = new UserInfoManagerDownloadUserThread (*this, userId);
    downloads.push_back (download);
    download->startThread();

    return placeholder;
}

void UserInfoManager::userDownloaded (UserInfoManagerDownloadUserThread* thread, juce::int64 userId, const KVUser& user)
{
    {
        const juce::ScopedLock guard (usersLock);

        const auto running = std::find (downloads.begin(), downloads.end(), thread);
        if (running == downloads.end())
            return;
        downloads.erase (running);

        const auto cached = userCache.find (userId);
        if (cached != userCache.end())
            *cached->second = user;
    }

    sendActionMessage ("USER_DOWNLOADED");

    // The download's run has ended with this call's posting: the reaper joins and deletes it.
    if (auto* reaper = ThreadsManager::getInstance())
        reaper->actionListenerCallback (ThreadsManager::endAnnouncement (thread));
}

KVUser UserInfoManager::GetUserByID (juce::int64 userId)
{
    try
    {
        const auto reply = WEB::GET (URL_BASE() + "/users/" + std::to_string (userId), getUN(), getPW(), 30);
        return KVUser (KVJson::parse (reply));
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    return {};
}

std::vector<KVUser> UserInfoManager::GetUsers (const std::vector<juce::int64>& ids)
{
    std::string query = "full_info=yes";

    for (size_t i = 0; i < ids.size(); ++i)
        query += (i == 0 ? "&list=" : ",") + std::to_string (ids[i]);

    std::vector<KVUser> users;

    try
    {
        const auto reply = KVJson::parse (WEB::GET (URL_BASE() + "/users?" + query, getUN(), getPW(), 30, WEB::listReplyBytes));

        if (auto* elements = reply.getArray())
            for (const auto& element : *elements)
                users.emplace_back (element);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        users.clear();
    }
    catch (...)
    {
        users.clear();
    }

    return users;
}

void UserInfoManager::updateVector (std::vector<KVUser*>& users)
{
    const juce::ScopedLock guard (usersLock);

    for (auto* record : users)
    {
        if (record == nullptr)
            continue;

        KVUser* known = nullptr;

        for (auto* contact : contacts)
        {
            if (contact->GetId() == record->GetId())
            {
                known = contact;
                break;
            }
        }

        if (known == nullptr)
        {
            auto& cached = userCache[record->GetId()];
            if (cached == nullptr)
                cached = std::make_unique<KVUser> (*record);
            known = cached.get();
        }

        *record = *known;
    }
}

bool UserInfoManager::IsOnline (juce::int64 userId)
{
    try
    {
        const auto reply = WEB::GET (URL_BASE() + "/users/" + std::to_string (userId) + "/online", getUN(), getPW(), 30);
        return KVJson::truth (KVJson::parse (reply), "online");
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    return false;
}
