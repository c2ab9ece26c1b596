#pragma once

#include "client/model/IUtilsManager.h"
#include "client/model/records/KVNotification.h"

#include <atomic>
#include <mutex>

/**
    The reference-data manager: fetches the server's skills, styles, music programs and
    countries, fills the software map from the local database, keeps the server's
    notifications with their read marks, and holds the rating stars.

    Three kinds of thread use it: the start-up loaders (the list fetches), the notifications
    poller (fetching and reporting read marks) and the views on the message thread (the list
    and its marks). The lock guards the marks and the list; views walk the list holding it.
*/
class UtilsManager : public IUtilsManager
{
public:
    static UtilsManager* getInstance();
    static UtilsManager* GetInstance()  { return getInstance(); }
    static UtilsManager* getInstanceWithoutCreating();
    static void deleteInstance();

    ~UtilsManager() override;

    std::vector<KVSkill> getSkills() override;
    std::vector<KVStyle> getStyles() override;
    std::vector<KVSoftware> getSoftware() override;
    std::vector<KVCountry> getCountries() override;
    void getNotifications() override;
    juce::OwnedArray<KVNotification>& accessNotifications() override  { return notifications; }
    void markRead (KVNotification* notification) override;
    void markAllRead() override;
    bool isMarkingRead() override;
    juce::Image& GetActiveStarImage() override    { return activeStar; }
    juce::Image& GetInactiveStarImage() override  { return inactiveStar; }

    /** Held by whoever walks the notification list. */
    const juce::CriticalSection& getNotificationsLock() const  { return lock; }

    void addNotificationListener (KVNotification::Listener* listener);
    void remoteNotificationListener (KVNotification::Listener* listener);
    void loadSoftwaresFromDB();
    void markAllNotificationsAsRead();
    int getNumUnreadNotifications();

private:
    UtilsManager();

    juce::String lastReply;
    juce::Image activeStar, inactiveStar;
    juce::Array<KVNotification::Listener*> listeners;
    juce::CriticalSection lock;
    bool markingPending = false;
    juce::Array<int> pendingIds;
    juce::Array<int> readIds;
    juce::OwnedArray<KVNotification> notifications;

    static UtilsManager* instance;
    static std::recursive_mutex _singletonLock;
    static bool constructing;

    JUCE_DECLARE_NON_COPYABLE (UtilsManager)
};

/** Appends one skill per element of a JSON array, in order. */
void get_skills_last_layer (const juce::var& array, std::vector<KVSkill>& skills);
