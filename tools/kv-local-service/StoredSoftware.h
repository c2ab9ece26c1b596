#pragma once

// The music programs the local service knows, with their icons and file patterns:
//     GET  /api/software      every program: id, name, "url" of its icon, patterns
//     POST /api/software      name=..&project_patterns=..&ignored_patterns=..&icon=src  ->  {"id": n}

#include "LocalStore.h"
#include "StoredFiles.h"

class StoredSoftware
{
public:
    StoredSoftware (FakeService& service, LocalStore& store, StoredFiles& files);

    static void createTables (LocalStore& store);
    /** A program whose icon lies in the storage under the name. */
    static void add (LocalStore& store, juce::int64 id, const juce::String& name, const std::string& icon,
                     const juce::String& projectPatterns, const juce::String& ignoredPatterns);

private:
    LocalStore& store;
    StoredFiles& files;
};
