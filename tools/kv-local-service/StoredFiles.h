#pragma once

// The local service's storage: the bytes behind the addresses it hands out (revision files,
// mix-downs, library sounds, uploads, pictures), in a folder beside its database, or in
// memory when the database is.
//     GET /storage/{name}     the stored bytes (404 when there are none)
//     PUT /storage/{name}     stores the body; under "files/<hash>" and "media/<hash>" only
//                             bytes of that SHA-256 are taken
// A name is one the service hands out: "files/<hash>", "media/<hash>", "uploads/<number>",
// "mixdowns/<name>" or "demo/<name>" ("demo/<folder>/<name>"), each name plain letters,
// digits, "-", "_" and inner dots. Any other name is answered with 400 and reaches no file,
// and a file is read or written only where it lies inside the folder once links are resolved.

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

    /** Whether a name is one of the storage names above. */
    static bool isSafeName (const std::string& name);

    /** The SHA-256 of the bytes as lower-case hex: the hash content is stored and listed by. */
    static std::string sha256 (const std::string& bytes);
    /** Whether a text is such a hash. */
    static bool isHash (const juce::String& text);

private:
    /** The file of a storage name in the folder, or an invalid File when the name is no
        storage name or its place does not lie inside the folder once the links of the folders
        on the way are resolved. */
    juce::File fileOf (const std::string& name) const;
    /** The same for reading: also invalid when the file itself is a link (the storage makes
        none), so a read never follows one out of the folder. */
    juce::File existingFileOf (const std::string& name) const;

    FakeService& service;
    juce::File folder;
    mutable std::mutex lock;
    std::map<std::string, std::string> inMemory;
};
