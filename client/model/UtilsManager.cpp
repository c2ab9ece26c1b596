/*
 * Fetches reference lists and notifications from the server and keeps the notifications with their
 * read marks. The list getters share one fetch helper and store nothing, while getNotifications()
 * adds unknown entries to the held list and tells the listeners. Marking works in two steps:
 * markRead() and markAllNotificationsAsRead() queue ids under the lock, and markAllRead() later
 * takes the queue and reports it to the server without holding the lock. The remembered read ids
 * keep a notification from coming back while the server still lists it.
 */
#include "client/model/UtilsManager.h"

#include "client/model/KVJson.h"
#include "client/model/db/UserDatabase.h"
#include "client/model/db/DBWrapper.h"
#include "client/net/KVShutdown.h"
#include "client/net/Web.h"

UtilsManager* UtilsManager::instance = nullptr;
std::recursive_mutex UtilsManager::_singletonLock;
bool UtilsManager::constructing = false;

namespace
{
    /** A five-pointed rating star, 16 pixels square. */
    juce::Image makeStar (juce::Colour fill)
    {
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (image);
        juce::Path star;
        // The centre sits slightly below the middle because a five-pointed star reaches further up
        // than down: with the outer radius 7.6 the top point lies at 8.3 - 7.6 = 0.7 and the lower
        // two near 14.4, so the shape stays inside the 16 pixels.
        star.addStar ({ 8.0f, 8.3f }, 5, 3.2f, 7.6f);
        g.setColour (fill);
        g.fillPath (star);
        return image;
    }

    /** The elements of a reference list's reply, each turned into a record; an empty list
        (which replaces nothing) when the call fails or the reply is not a list. */
    template <typename Record>
    std::vector<Record> fetchList (const char* path)
    {
        std::vector<Record> records;

        try
        {
            const auto reply = WEB::listReply (WEB::GET (URL_BASE() + path, Api::username(), Api::password(), 30));
            if (auto* elements = reply.getArray())
                for (const auto& element : *elements)
                    records.emplace_back (element);
        }
        catch (WEB::Exception& e)
        {
            WEB::Exception::handleException (e);
        }
        catch (...)
        {
            // An exception while a record is being built can leave a partly filled list, so it is
            // emptied: callers get the whole list or nothing.
            records.clear();
        }

        return records;
    }
}

IUtilsManager* IUtilsManager::getManager()
{
    return UtilsManager::GetInstance();
}

UtilsManager* UtilsManager::getInstance()
{
    std::lock_guard<std::recursive_mutex> guard (_singletonLock);

    // The mutex is recursive, so a call made from inside the constructor on the same thread gets
    // this far; the constructing flag then makes it return null instead of building a second
    // manager. Once shutdown is under way no new manager is made, so callers must be ready for
    // null.
    if (instance == nullptr && ! constructing && ! KVShutdown::isUnderway())
    {
        constructing = true;
        instance = new UtilsManager();
        constructing = false;
    }

    return instance;
}

UtilsManager* UtilsManager::getInstanceWithoutCreating()
{
    std::lock_guard<std::recursive_mutex> guard (_singletonLock);
    return instance;
}

void UtilsManager::deleteInstance()
{
    std::lock_guard<std::recursive_mutex> guard (_singletonLock);
    auto* doomed = instance;
    // Cleared before the delete, so a lookup through getInstanceWithoutCreating() during the
    // destructor finds null and not a half-destroyed manager.
    instance = nullptr;
    delete doomed;
}

UtilsManager::UtilsManager()
    : activeStar (makeStar (juce::Colour (0xfff5a623))),
      inactiveStar (makeStar (juce::Colour (0xffd0d0d0)))
{
}

UtilsManager::~UtilsManager()
{
    const juce::ScopedLock guard (lock);

    // The rows belong to views that are gone or going: none is touched now.
    for (auto* notification : notifications)
    {
        notification->popupRow = nullptr;
        notification->listRow = nullptr;
    }

    for (int i = notifications.size(); --i >= 0;)
        notifications.remove (i);
}

// Existing entries of the vector are kept, and a value that is not an array adds nothing.
void get_skills_last_layer (const juce::var& array, std::vector<KVSkill>& skills)
{
    if (auto* elements = array.getArray())
        for (const auto& element : *elements)
            skills.emplace_back (element);
}

std::vector<KVSkill> UtilsManager::getSkills()    { return fetchList<KVSkill> ("/skills"); }
std::vector<KVStyle> UtilsManager::getStyles()    { return fetchList<KVStyle> ("/styles"); }
std::vector<KVSoftware> UtilsManager::getSoftware() { return fetchList<KVSoftware> ("/software"); }
std::vector<KVCountry> UtilsManager::getCountries() { return fetchList<KVCountry> ("/countries"); }

void UtilsManager::loadSoftwaresFromDB()
{
    // Null before anybody has logged in or when the file cannot be used; the software map then
    // stays as it is.
    auto* connection = userDatabaseConnection();
    if (connection == nullptr)
        return;

    DBWrapper db (connection);
    for (const auto& software : db.getAllSoftwares())
        if (software.GetId() > 0)
            global_softwares.set (software.GetId(), software);
}

void UtilsManager::getNotifications()
{
    juce::String reply;
    juce::var parsed;

    try
    {
        // A reply that is no list is no answer: it is not remembered as the last one.
        reply = WEB::GET (URL_BASE() + "/notifications", Api::username(), Api::password(), 30, WEB::listReplyBytes);
        parsed = WEB::listReply (reply);
    }
    catch (WEB::Exception& e)
    {
        WEB::Exception::handleException (e);
        return;
    }
    catch (...)
    {
        return;
    }

    // An unchanged reply costs one comparison.
    if (reply == lastReply)
        return;

    lastReply = reply;

    juce::Array<juce::var> elements (*parsed.getArray());

    for (auto& element : elements)
    {
        // An entry is skipped when it is held already or was marked read here. With 5 in the read
        // ids and 7 in neither list, a reply listing 5 and 7 adds just 7.
        const auto elementId = KVJson::text (element, "id").getLargeIntValue();

        {
            const juce::ScopedLock guard (lock);
            bool known = readIds.contains ((int) elementId);
            for (auto* notification : notifications)
                known = known || (juce::int64) notification->getID() == elementId;
            if (known)
                continue;
        }

        // Built outside the lock: its announcement may take a while.
        auto* added = new KVNotification (element);

        // Listeners are told under the lock: one that has taken itself off the list (as its
        // view is deleted) is never told after that, and the notification cannot be marked
        // read and deleted while they look at it. They only post to the message thread.
        const juce::ScopedLock guard (lock);
        notifications.add (added);
        for (auto* listener : listeners)
            listener->resievedNewNotification (*added);
    }

    // Sent for any changed reply that has entries, even when all of them were known already.
    if (! elements.isEmpty())
        sendActionMessage ("Notifications");
}

// Removing the notification from the list also deletes it, so its id is queued first and the
// caller must not use the pointer afterwards. One already flagged by markAllNotificationsAsRead()
// has its id queued, so here it is just removed.
void UtilsManager::markRead (KVNotification* notification)
{
    const juce::ScopedLock guard (lock);
    markingPending = true;

    if (! notification->read)
    {
        pendingIds.add (notification->getID());
        readIds.add (notification->getID());
    }

    if (notifications.contains (notification))
        notifications.removeObject (notification, true);
}

void UtilsManager::markAllNotificationsAsRead()
{
    const juce::ScopedLock guard (lock);
    markingPending = true;
    bool marked = false;

    for (auto* notification : notifications)
    {
        if (notification->read)
            continue;

        // Unlike markRead(), this keeps the objects in the list with their flag set, so views can
        // go on showing them.
        notification->read = true;
        pendingIds.add (notification->getID());
        readIds.add (notification->getID());
        marked = true;
    }

    if (marked)
        sendActionMessage ("Notifications");
}

void UtilsManager::markAllRead()
{
    juce::Array<int> taken;
    {
        const juce::ScopedLock guard (lock);
        // The queue is swapped out so the slow calls run without the lock. If 4 and 9 are taken
        // and 12 is marked during the calls, 12 goes into the now separate queue and sets the flag
        // again, to be sent by the next run.
        taken.swapWith (pendingIds);
        markingPending = false;
    }

    for (const int id : taken)
    {
        try
        {
            WEB::PUT (URL_BASE() + "/notifications/" + std::to_string (id), {}, Api::username(), Api::password(), 30);
        }
        catch (WEB::Exception& e)
        {
            // Handled inside the loop, so a failed call for one id does not stop the ids after it.
            WEB::Exception::handleException (e);
        }
        catch (...)
        {
        }
    }
}

bool UtilsManager::isMarkingRead()
{
    const juce::ScopedLock guard (lock);
    // True from a mark until markAllRead() takes the queue; false does not mean that the server
    // has been told yet.
    return markingPending;
}

int UtilsManager::getNumUnreadNotifications()
{
    const juce::ScopedLock guard (lock);
    int count = 0;
    for (auto* notification : notifications)
        count += notification->read ? 0 : 1;
    return count;
}

void UtilsManager::addNotificationListener (KVNotification::Listener* listener)
{
    const juce::ScopedLock guard (lock);
    // Removing first keeps a listener that registers twice from being told twice.
    listeners.removeAllInstancesOf (listener);
    listeners.add (listener);
}

void UtilsManager::remoteNotificationListener (KVNotification::Listener* listener)
{
    const juce::ScopedLock guard (lock);
    listeners.removeAllInstancesOf (listener);
}
