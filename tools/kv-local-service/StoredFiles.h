#pragma once

// The local service's storage: the bytes behind the addresses it hands out (revision files,
// mix-downs, library sounds, uploads, pictures), in a folder beside its database, or in
// memory when the database is.
//     GET /storage/{name}     the stored bytes (404 when there are none)
//     PUT /storage/{name}     stores the body; under "files/<hash>" and "media/<hash>" only
//                             bytes of that SHA-256 are taken
// A name is a few plain components ("files/<hash>"); one that could leave the folder is
// refused.

#include "support/client/FakeService.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <string>

class StoredFiles
{
public:
    /** Keeps the bytes in the folder, or in memory for the default folder. */
    StoredFiles (FakeService& service, const juce::File& folder);

    /** The folder beside a database file where its stored files live. */
    static juce::File folderBeside (const juce::File& database);

    std::string address (const std::string& name) const;
    bool has (const std::string& name) const;
    void put (const std::string& name, const std::string& bytes);

    /** Whether a storage name stays inside the storage: plain components, no "." or "..". */
    static bool isSafeName (const std::string& name);

private:
    FakeService& service;
    juce::File folder;
    mutable std::mutex lock;
    std::map<std::string, std::string> inMemory;
};
