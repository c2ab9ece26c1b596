#pragma once

// The notifications of the local service, each kept until it is read:
//     GET /api/notifications          the unread notifications, oldest first
//     PUT /api/notifications/{id}     marks one read; later lists leave it out

#include "LocalStore.h"
#include "StoredFiles.h"

class StoredNotifications
{
public:
    StoredNotifications (FakeService& service, LocalStore& store, StoredFiles& files);

    static void createTables (LocalStore& store);

    /** A notification of the kind, with its content (a JSON object), its sender and the
        storage name of its picture. */
    static void add (LocalStore& store, juce::int64 id, const juce::String& type, const juce::var& content, juce::int64 sender,
                     juce::int64 sent, const std::string& picture);

private:
    LocalStore& store;
    StoredFiles& files;
};
