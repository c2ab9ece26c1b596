#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

class KVUser;

/**
    The one way every part of the desktop client reaches the user-data manager: the logged-in
    user, the login, the credentials of the REST calls, the user's folders, the contacts and the
    cache of other users.

    The REST layer keeps no credentials of its own: it stores and reads the user name, the
    password and the API address through this interface.
*/
class IUserDataManager
{
public:
    virtual ~IUserDataManager() = default;

    /** The process-wide user-data manager, created on first use. */
    static IUserDataManager* getManager();
    /** The user-data manager if it exists now; null otherwise. Never creates one. */
    static IUserDataManager* getManagerIfExists();

    /** The logged-in user; never null (an empty record until the first login). */
    virtual KVUser* GetSelf() = 0;

    /** The product folder "Korvanthell" in the home folder, ending with a separator. */
    virtual juce::String GetKorvanthellDirectory() = 0;
    /** The current user's folder: the product folder for the main user, else a folder named
        by the nick inside it; empty text before any login. */
    virtual juce::String GetUserDirrectory() = 0;
    /** The user folder's ".misc" folder. */
    virtual juce::String GetMiscDirectory() = 0;

    virtual bool TryLogIn (const std::string& user, const std::string& password) = 0;
    virtual bool WasSuccessfulLogIn() = 0;
    virtual bool IsOnlineMode() = 0;
    virtual bool IsUpdatedUserNamePass() = 0;

    virtual bool IsOnline (juce::int64 userId) = 0;
    virtual std::vector<KVUser*> GetContacts() = 0;
    virtual std::vector<KVUser> GetUsers (const std::vector<juce::int64>& ids) = 0;
    virtual KVUser GetUserByID (juce::int64 userId) = 0;
    virtual KVUser* AccessUserById (juce::int64 userId) = 0;

    virtual void setUN (const std::string& userName) = 0;
    virtual void setPW (const std::string& password) = 0;
    virtual std::string getUN() = 0;
    virtual std::string getPW() = 0;
    virtual std::string getApiURL() = 0;
    virtual void setApiURL (const std::string& url) = 0;

    virtual std::vector<KVUser*> AccessContactList() = 0;
    /** The misc folder's "IMGSCACHE" folder. */
    virtual juce::String getImagesDirectory() = 0;
    /** The misc folder's "PLAYERCACHE" folder. */
    virtual juce::String getPlayerCacheDirectory() = 0;
    virtual void recreateIpc() = 0;
    virtual bool isMainUser() = 0;
    virtual void contactsRequested() = 0;
    virtual juce::Image& getDefaulfUserImage() = 0;
    virtual void updateVector (std::vector<KVUser*>& users) = 0;

    /** Sends a user-related message ("StorageInfoUpdated", ...) to the manager's listeners,
        on the message thread. */
    virtual void announce (const juce::String& message) = 0;
};
