#pragma once

// The sound library of the local service, kept as a server would keep it:
//     GET    /api/media                     the roots ("User", "Factory", "Shared") with their trees
//     GET    /api/media/{id}                one item with the address of its bytes ("url"), and
//                                           for folders and ".sound" items their content
//     POST   /api/media/                    upload descriptions: per item "exists" and the "url"
//                                           its bytes go to ("media/<hash>" in the storage)
//     PUT    /api/media/, /api/media/tempo/1/   registration: per item its new "id"; an edit
//                                           (one object with an "id") answers that id
//     DELETE /api/media/{id}                removes the item and its content
//     POST, DELETE /api/media/favourites/{id}, PUT /api/media/{id}/rate/{r},
//     POST, DELETE /api/media/{id}/share/{all|user}
//     GET /api/media/tags, POST /api/media/tags/new, DELETE /api/media/tags/{id},
//     POST, DELETE /api/media/{id}/tag/{tag}

#include "LocalStore.h"
#include "StoredFiles.h"

class StoredLibrary
{
public:
    StoredLibrary (FakeService& service, LocalStore& store, StoredFiles& files);

    static void createTables (LocalStore& store);

    struct Item
    {
        juce::int64 id = 0, parent = 0, owner = 0;
        juce::String name, type = "sound", hash;
        juce::int64 size = 0, created = 0, modified = 0;
        bool favourite = false, shared = false, factory = false;
        double rating = 0;
        int tempo = 0;
        std::vector<juce::int64> tags;
        bool isFolder() const { return type == "folder"; }
    };

    /** Writes an item (its bytes, when given, go to the storage under their hash); returns its id. */
    static juce::int64 addItem (LocalStore& store, StoredFiles& files, Item item, const std::string& bytes = {});
    static void addTag (LocalStore& store, juce::int64 id, const juce::String& type, const juce::String& value, juce::int64 user);

    /** An item as the store holds it; id 0 when there is none. */
    static Item item (LocalStore& store, juce::int64 id);

private:
    LocalStore& store;
    StoredFiles& files;

    juce::int64 registerItem (const juce::var& description);
};
