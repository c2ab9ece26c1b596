#pragma once

#include <string>

/**
    The one way every part of the desktop client reaches the user-data manager.

    The REST layer keeps no credentials of its own: it stores and reads the user name, the
    password and the API address through this interface. The login, the user's folders, the
    contacts and the cache of other users are added to it by the manager's other operations.
*/
class IUserDataManager
{
public:
    virtual ~IUserDataManager() = default;

    /** The process-wide user-data manager, created on first use. */
    static IUserDataManager* getManager();

    virtual void setUN (const std::string& userName) = 0;
    virtual void setPW (const std::string& password) = 0;
    virtual std::string getUN() = 0;
    virtual std::string getPW() = 0;
    virtual std::string getApiURL() = 0;
    virtual void setApiURL (const std::string& url) = 0;
};
