// Sharing items with everyone or chosen users, favourites, ratings, and an item's preview
// address: a REST call each, then the item, the database, a notice and the plug-ins' feed.

#include "client/library/MediaLibManager.h"

#include "client/library/KVMediaLibFile.h"
#include "client/model/db/DBWrapper.h"
#include "client/model/KVJson.h"
#include "client/model/records/KVUser.h"
#include "client/net/KVAlertPresenter.h"
#include "client/net/Web.h"
#include "platform/KVNotificationCenter.h"

namespace
{
    // Item 42 gives the base address followed by "/media/42". There is no slash at the end, so
    // callers add their own, as in "/share/" or "/rate/". The item must not be null.
    std::string itemPath (KVMediaLibFile* item)
    {
        return URL_BASE() + "/media/" + std::to_string (item->getID());
    }
}

// Judges by the name alone; the file is not opened and need not exist.
bool MediaLibManager::isRefusedArchive (juce::File const& file)
{
    // Whole extensions of the list only: ".gz" alone, or a file without extension, is no
    // archive of the list.
    static const juce::StringArray archives { ".7z", ".s7z", ".ace", ".afa", ".alz", ".apk", ".arc", ".arj", ".b1",
                                              ".tar.gz", ".tgz", ".tar.Z", ".tar.bz2", ".tbz2", ".tar.lzma", ".tlz",
                                              ".rar", ".zip" };
    const auto name = file.getFileName();

    // Compares the end of the whole name, since the last extension of "song.tar.gz" would be just
    // ".gz". Case is ignored, so "a.ZIP" is refused. The length check lets a file named just
    // ".zip" pass, as nothing stands before the extension.
    for (const auto& extension : archives)
        if (name.endsWithIgnoreCase (extension) && name.length() > extension.length())
            return true;

    return false;
}

// Makes one blocking request for one item and one target. It shows no success notice itself: it
// raises shareSuccesses, and the selection methods compare that with the number of requests at the
// end.
void MediaLibManager::shareMediaLibFile (KVMediaLibFile* item, KVUser* user, bool unshare)
{
    if (item == nullptr)
        return;

    // Item 42 shared with user 7 gives "/media/42/share/7"; without a user the last part is "all".
    const auto path = itemPath (item) + "/share/"
                    + (user != nullptr && user->GetId() != 0 ? std::to_string (user->GetId()) : std::string ("all"));

    try
    {
        // Sharing and unsharing use the same path and differ only in the method: POST shares,
        // DELETE takes it back.
        const auto reply = KVJson::parse (unshare ? WEB::HTTP_DELETE (path, "", Api::username(), Api::password(), 30)
                                                  : WEB::POST (path, "", Api::username(), Api::password(), 30));

        if ((bool) reply.getProperty ("success", false))
        {
            ++shareSuccesses;
            item->setShared (! unshare);
        }
        else
        {
            KVAlertPresenter::get().showMessage (juce::MessageBoxIconType::WarningIcon, "Media library error!",
                                                 reply.getProperty ("error", {}).toString());
        }
    }
    catch (WEB::Exception& e)
    {
        // The success count stays as it was, so a call that got no answer makes the whole
        // selection report a failure.
        WEB::Exception::handleException (e);
    }
}

// The archive check runs over the whole selection before the first request. One refused archive
// therefore stops all of it, and no item is left shared halfway.
void MediaLibManager::shareFileSelection (juce::Array<KVMediaLibFile*> items, bool unshare)
{
    for (auto* item : items)
        if (item != nullptr && isRefusedArchive (item->GetItemAsFile (false)))
        {
            showSharedMessage (true, unshare);
            return;
        }

    // Both counters are members that outlive the call, so they must be set before the loop. With 3
    // items and 2 successes, 2 differs from 3 and the failure notice appears.
    shareSuccesses = 0;
    shareRequests = items.size();

    for (auto* item : items)
        static_cast<IMediaLibManager*> (this)->shareMediaLibFile (item, nullptr, unshare);

    showSharedMessage (shareRequests.load() != 0 && shareSuccesses.load() != shareRequests.load(), unshare);
}

void MediaLibManager::shareFileSelectionToUsers (juce::Array<KVMediaLibFile*> items, std::vector<KVUser*> users, bool unshare)
{
    shareSuccesses = 0;
    // Each item goes to each user in a call of its own: 2 items for 3 users make 6 requests, and
    // all 6 must succeed for the success notice.
    shareRequests = items.size() * (int) users.size();

    for (auto* item : items)
        for (auto* user : users)
            shareMediaLibFile (item, user, unshare);

    showSharedMessage (shareRequests.load() != 0 && shareSuccesses.load() != shareRequests.load(), unshare);
}

// Ends a selection with one notice, however many requests it took. The plug-ins' feed goes out
// only on success, while the listeners hear of the end in both cases.
void MediaLibManager::showSharedMessage (bool failed, bool unshared)
{
    if (failed)
    {
        KVNotificationCenter::displayMessage ("Sorry, can't share those files",
                                              "It looks like sharing those files is not possible, are you sure they belong to you?",
                                              {}, 0);
    }
    else
    {
        KVNotificationCenter::displayMessage ("Success!", unshared ? "Media library files are unshared"
                                                                   : "Media library files are shared", {}, 0);
        broadcastPresetsForPlugins (true, nullptr);
    }

    tellListeners ([] (Listener& l) { l.sharingFilesFinished(); });
}

// Blocks on the request, so several calls may overlap on different threads. The pending and done
// counters join them into one notice and one feed, sent by the call that finishes last.
void MediaLibManager::markFileFav (KVMediaLibFile* item, bool broadcast)
{
    if (item == nullptr)
        return;

    // Raised before the request, after the null check, so each call that counts here also counts
    // as done below. With two overlapping calls pending is 2: the first to finish gets 1 and stays
    // silent, the second gets 2, shows the notice and resets both.
    ++favouritesPending;

    try
    {
        // An offline item is marked in the local database through the item itself, with no
        // request. A server item is marked by its id, and only after the server has agreed.
        if (item->isOffline())
        {
            database->favOfflineFile (item, true);
            item->Like (true);
        }
        else
        {
            const auto reply = WEB::POST (URL_BASE() + "/media/favourites/" + std::to_string (item->getID()), "",
                                          Api::username(), Api::password(), 30);
            if (juce::String (reply).contains ("true"))
            {
                database->setItemFaved (item->getID(), true);
                item->Like (true);
            }
        }
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    // Counted after failures too, otherwise done would not catch up with pending and the counters
    // would not be reset. The local copy keeps the number for the notice.
    const int done = ++favouritesDone;
    if (done == favouritesPending.load())
    {
        KVNotificationCenter::displayMessage ("Success", juce::String (done) + " file(s) have been added to your favorites", {}, 0);
        favouritesDone = 0;
        favouritesPending = 0;
        if (broadcast)
            broadcastPresetsForPlugins (true, nullptr);
    }
}

// Mirrors markFileFav but has its own pair of counters, so additions and removals running at the
// same time do not disturb each other's totals.
void MediaLibManager::unFavFile (KVMediaLibFile* item, bool broadcast)
{
    if (item == nullptr)
        return;

    ++unfavouritesPending;

    try
    {
        if (item->isOffline())
        {
            database->favOfflineFile (item, false);
            item->Like (false);
        }
        else
        {
            const auto reply = WEB::HTTP_DELETE (URL_BASE() + "/media/favourites/" + std::to_string (item->getID()), "",
                                                 Api::username(), Api::password(), 30);
            if (juce::String (reply).contains ("success"))
            {
                database->setItemFaved (item->getID(), false);
                item->Like (false);
            }
        }
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }
    catch (...)
    {
    }

    const int done = ++unfavouritesDone;
    if (done == unfavouritesPending.load())
    {
        KVNotificationCenter::displayMessage ("Success", juce::String (done) + " file(s) have been removed from your favorites", {}, 0);
        unfavouritesDone = 0;
        unfavouritesPending = 0;
        if (broadcast)
            broadcastPresetsForPlugins (true, nullptr);
    }
}

// The server receives the rating as given, while the item and the database keep its whole part:
// 4.5 is sent as 4.5 and stored as 4.
void MediaLibManager::rateItem (KVMediaLibFile* item, double& rating)
{
    if (item == nullptr)
        return;

    try
    {
        const auto reply = KVJson::parse (WEB::PUT (itemPath (item) + "/rate/" + juce::String (rating).toStdString(), "",
                                                    Api::username(), Api::password(), 30));

        if ((bool) reply.getProperty ("success", false))
        {
            item->updateRating ((int) rating);
            database->setRatingToItem (item, (int) rating);
        }
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        // Leaves before the feed, since nothing changed for the plug-ins to see.
        return;
    }

    broadcastPresetsForPlugins (true, nullptr);
}

// The owner value -223 makes getFileByID search by id alone, where a user's item wins over a
// factory item with the same id. An unknown id does nothing.
void MediaLibManager::markFileFavByID (int id)
{
    if (auto* item = getFileByID (id, -223, {}))
        markFileFav (item, true);
}

void MediaLibManager::unFavFileByID (int id)
{
    if (auto* item = getFileByID (id, -223, {}))
        unFavFile (item, true);
}

void MediaLibManager::rateItemByID (int id, double& rating)
{
    if (auto* item = getFileByID (id, -223, {}))
        rateItem (item, rating);
}

// Asks the server on each call and blocks until it answers, so the address is not cached here. A
// null item, a failed request or an answer about another id gives an empty string.
juce::String MediaLibManager::getPrelistenUrl (KVMediaLibFile* item)
{
    if (item == nullptr)
        return {};

    try
    {
        const auto reply = KVJson::parse (WEB::GET (itemPath (item), Api::username(), Api::password(), 30));
        // The address counts only when the reply describes this very item; a reply with another id
        // is ignored.
        if (KVJson::largeInteger (reply, "id") == item->getID())
            return KVJson::text (reply, "url");
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
    }

    return {};
}
