#pragma once

#include "client/model/IUserDataManager.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class UserInfoManagerDownloadUserThread;

/**
    The user-data manager: the logged-in user and the login, the credentials of the REST
    calls, the user's folders, the contacts and the cache of other users. Its broadcaster
    carries the user-related messages ("USER_DOWNLOADED", "StorageInfoUpdated", ...).

    Records handed out (the current user, contacts, cached users) stay valid until the manager
    goes: a login or a contacts reload that replaces a record keeps the old one alive, since
    views and other threads may still hold it.
*/
class UserInfoManager : public IUserDataManager,
                        public juce::ActionBroadcaster
{
public:
    static UserInfoManager* getInstance();
    static UserInfoManager* GetInstance()  { return getInstance(); }
    /** The manager if it exists, without making one. */
    static UserInfoManager* getInstanceWithoutCreating();
    /** Deletes the manager (at shutdown); a later getInstance() makes a new one. */
    static void deleteInstance();

    ~UserInfoManager() override;

    KVUser* GetSelf() override;
    juce::String GetKorvanthellDirectory() override;
    juce::String GetUserDirrectory() override;
    juce::String GetMiscDirectory() override;

    /** Checks the credentials with the service; where it cannot be reached within the
        sign-in's wait, a user whose folder exists is signed in offline. A check abandoned
        through the calling thread's abort scope (the person cancelled it) signs nobody in. */
    bool TryLogIn (const std::string& user, const std::string& password) override;

    /** How long a sign-in waits for the service's answer, in seconds (30). */
    static void setSignInWaitSeconds (int seconds);
    static int getSignInWaitSeconds();
    bool WasSuccessfulLogIn() override     { return loggedIn; }
    bool IsOnlineMode() override           { return onlineMode; }
    bool IsUpdatedUserNamePass() override;

    /** Why the last TryLogIn failed, when the reason is worth telling the user (an answer
        that is not a user, a user name that cannot name a folder); else empty. */
    juce::String getLastLoginError() const;

    bool IsOnline (juce::int64 userId) override;
    std::vector<KVUser*> GetContacts() override;
    std::vector<KVUser> GetUsers (const std::vector<juce::int64>& ids) override;
    KVUser GetUserByID (juce::int64 userId) override;
    KVUser* AccessUserById (juce::int64 userId) override;

    void setUN (const std::string& userName) override;
    void setPW (const std::string& password) override;
    std::string getUN() override;
    std::string getPW() override;
    std::string getApiURL() override;
    void setApiURL (const std::string& url) override;

    std::vector<KVUser*> AccessContactList() override;
    juce::String getImagesDirectory() override;
    juce::String getPlayerCacheDirectory() override;
    void recreateIpc() override {}
    bool isMainUser() override             { return mainUser; }
    void contactsRequested() override;
    juce::Image& getDefaulfUserImage() override  { return defaultUserImage; }
    void updateVector (std::vector<KVUser*>& users) override;
    void announce (const juce::String& message) override  { sendActionMessage (message); }

    /** Called on the message thread when a download of a cached user has ended. */
    void userDownloaded (UserInfoManagerDownloadUserThread* thread, juce::int64 userId, const KVUser& user);

private:
    UserInfoManager();

    /** Makes the record the current user; the previous one is kept alive. */
    void replaceCurrentUser (std::unique_ptr<KVUser> user);
    bool failLogin (const juce::String& reason);
    /** The end of a successful sign-in, online or offline: tells the connected plug-ins and
        the folder watcher. */
    void signedIn (bool online);

    std::atomic<bool> loggedIn { false };
    std::atomic<bool> onlineMode { false };
    std::atomic<KVUser*> currentUser { nullptr };

    std::mutex credentialsLock;
    std::string userName, password, apiUrl;

    // Guards the contact list, the user cache, the retired records and the downloads.
    juce::CriticalSection usersLock;
    std::map<juce::int64, std::unique_ptr<KVUser>> userCache;
    std::vector<KVUser*> contacts;
    std::vector<std::unique_ptr<KVUser>> ownedRecords;
    std::vector<UserInfoManagerDownloadUserThread*> downloads;

    std::atomic<bool> mainUser { false };
    std::atomic<bool> contactsLoading { false };
    juce::Image defaultUserImage;

    std::mutex markerLock;
    mutable std::mutex loginErrorLock;
    juce::String lastLoginError;

    static UserInfoManager* instance;
    static std::recursive_mutex singletonLock;
    static bool constructing;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UserInfoManager)
};
