#pragma once

// The user paths of the fake service, scripted from a small table of users:
//     GET /api/users/self          the account of the credentials (401 for a wrong password)
//     GET /api/users/contacts      the contacts, in the order given
//     GET /api/users?full_info=yes&list=5,7,9   the listed users that are known, in list order
//     GET /api/users/{id}          one user (404 when unknown)
//     GET /api/users/{id}/online   {"online": ...}
// Replies are JSON texts, so a test can also hand over malformed ones.

#include "support/client/FakeService.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FakeUsers
{
public:
    explicit FakeUsers (FakeService& service);

    /** An account: "/users/self" answers the JSON for these credentials. */
    void addAccount (const std::string& userName, const std::string& password, const std::string& selfJson);

    /** A user that "/users/{id}" and "/users?" know. */
    void addUser (long long id, const std::string& json);

    /** The contacts reply, as it stands (normally a JSON array). */
    void setContacts (const std::string& json);

    void setOnline (long long id, bool online);

    /** A text of a user object with the given fields. */
    static std::string userJson (long long id, const std::string& nick,
                                 const std::string& firstName = "", const std::string& lastName = "");

private:
    struct State
    {
        std::mutex lock;
        std::map<std::string, std::pair<std::string, std::string>> accounts;  // user -> (password, json)
        std::map<long long, std::string> users;
        std::map<long long, bool> online;
        std::string contacts = "[]";
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};
