#pragma once

#include <mutex>
#include <string>

/**
    Between the login window and whoever completes a login. The window asks preLogin before it
    checks the credentials; after the check it hands them to loginChecked and closes itself
    when postLogin agrees. The application object is the real protocol.
*/
class KVLoginProtocol
{
public:
    virtual ~KVLoginProtocol() = default;

    /** False refuses the login; the window then does nothing. */
    virtual bool preLogin (void* context)  { return true; }

    /** The client's part of logging in; true when the user is now logged in. */
    virtual bool login (const std::string& user, const std::string& password) = 0;

    /** The same for credentials the user-data manager has just checked (its TryLogIn answered
        true): the service is not asked again. */
    virtual bool loginChecked (const std::string& user, const std::string& password)  { return login (user, password); }

    /** True lets the login window close. */
    virtual bool postLogin (void* context)  { return true; }
};

/** The stand-in protocol of a login window that has not been given the application yet: it
    logs nobody in. */
class KVLoginManager : public KVLoginProtocol
{
public:
    /** The one instance, made on first use; null once it has been deleted. */
    static KVLoginManager* getInstance();
    static void deleteInstance();

    bool login (const std::string&, const std::string&) override  { return false; }

private:
    KVLoginManager() = default;

    static KVLoginManager* instance;
    static bool deleted;
    static std::mutex _singletonLock;
};
