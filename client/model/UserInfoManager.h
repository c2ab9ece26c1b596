#pragma once

#include "client/model/IUserDataManager.h"

#include <mutex>
#include <string>

/**
    The user-data manager: the logged-in user, the login and the credentials of the REST calls.

    The credentials are written by the login and read by every thread that makes REST calls,
    so they are kept behind a lock: a copy is always a whole text, never a half-written one.
*/
class UserInfoManager : public IUserDataManager
{
public:
    static UserInfoManager* getInstance();

    void setUN (const std::string& userName) override;
    void setPW (const std::string& password) override;
    std::string getUN() override;
    std::string getPW() override;
    std::string getApiURL() override;
    void setApiURL (const std::string& url) override;

private:
    UserInfoManager() = default;

    std::mutex credentialsLock;
    std::string userName, password, apiUrl;
};
