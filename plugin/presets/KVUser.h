#pragma once

// A user of the service as the plug-in knows it: a contact from the desktop link, with its id,
// nick and names.

#include "common/link/IpcCommon.h"

class KVUser
{
public:
    KVUser() = default;
    explicit KVUser (const IpcCommon::UserData& record)   { update (record); }

    /** Id, nick, first and last name from a contact record. */
    void update (const IpcCommon::UserData& record)
    {
        id = record.id;
        nick = IpcCommon::readText (record.nick);
        firstName = IpcCommon::readText (record.firstName);
        lastName = IpcCommon::readText (record.lastName);
    }

    juce::int64 GetId() const                     { return id; }
    juce::String GetUserNik() const               { return nick; }
    juce::String GetFirstName() const             { return firstName; }
    juce::String GetLastName() const              { return lastName; }

private:
    juce::int64 id = 0;
    juce::String nick, firstName, lastName;
};
