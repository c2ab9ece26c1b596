#pragma once

// The reference lists and the notifications of the fake service:
//     GET /api/skills, /api/styles, /api/software, /api/countries   the lists set here ("[]" at first)
//     GET /api/notifications                                        the unread notifications
//     PUT /api/notifications/{id}                                    marks one read; later lists leave it out
// Replies are JSON texts, so a test can also hand over malformed ones.

#include "support/client/FakeService.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class FakeReferenceData
{
public:
    explicit FakeReferenceData (FakeService& service);

    void setSkills (const std::string& json);
    void setStyles (const std::string& json);
    void setSoftware (const std::string& json);
    void setCountries (const std::string& json);

    /** A notification of the list: its JSON object text, under its id. */
    void addNotification (long long id, const std::string& json);
    /** The whole notifications reply, as it stands (replaces the list). */
    void setNotificationsReply (const std::string& json);

    /** The ids marked read through PUT, in order. */
    std::vector<long long> markedRead() const;

    /** A notification object's text. */
    static std::string notificationJson (long long id, const std::string& type, const std::string& contentJson,
                                         long long senderId = 0, long long dateSent = 1450000000);

private:
    struct State
    {
        mutable std::mutex lock;
        std::map<std::string, std::string> lists;
        std::map<long long, std::string> notifications;
        std::string notificationsReply;   // used when not empty
        std::set<long long> read;
        std::vector<long long> markedRead;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};
