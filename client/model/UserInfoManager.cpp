#include "client/model/UserInfoManager.h"

IUserDataManager* IUserDataManager::getManager()
{
    return UserInfoManager::getInstance();
}

UserInfoManager* UserInfoManager::getInstance()
{
    // Created on first use; a function-level static is constructed once even when several
    // threads ask at the same time.
    static UserInfoManager* instance = new UserInfoManager();
    return instance;
}

void UserInfoManager::setUN (const std::string& text)
{
    std::lock_guard<std::mutex> guard (credentialsLock);
    userName = text;
}

void UserInfoManager::setPW (const std::string& text)
{
    std::lock_guard<std::mutex> guard (credentialsLock);
    password = text;
}

std::string UserInfoManager::getUN()
{
    std::lock_guard<std::mutex> guard (credentialsLock);
    return userName;
}

std::string UserInfoManager::getPW()
{
    std::lock_guard<std::mutex> guard (credentialsLock);
    return password;
}

std::string UserInfoManager::getApiURL()
{
    std::lock_guard<std::mutex> guard (credentialsLock);
    return apiUrl;
}

void UserInfoManager::setApiURL (const std::string& text)
{
    std::lock_guard<std::mutex> guard (credentialsLock);
    apiUrl = text;
}
