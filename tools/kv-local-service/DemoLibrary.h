#pragma once

// The sound library of the local service, kept in memory as a small server would keep it:
//     GET    /api/media                     the roots ("User", "Factory", "Shared") with their trees
//     GET    /api/media/{id}                one item with the address of its bytes ("url"), and
//                                           for folders and ".sound" items their content
//     POST   /api/media/                    upload descriptions: per item "exists" and the "url"
//                                           its bytes go to
//     PUT    /api/media/, /api/media/tempo/1/   registration: per item its new "id"; an edit
//                                           (one object with an "id") answers that id
//     DELETE /api/media/{id}                removes the item and its content
//     POST, DELETE /api/media/favourites/{id}, PUT /api/media/{id}/rate/{r},
//     POST, DELETE /api/media/{id}/share/{all|user}
//     GET /api/media/tags, POST /api/media/tags/new, DELETE /api/media/tags/{id},
//     POST, DELETE /api/media/{id}/tag/{tag}
// Seeded with the demo library: sounds that play in every folder, an instrument with its
// preview, tags, ratings and favourites.

#include "support/client/FakeService.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DemoLibrary
{
public:
    DemoLibrary (FakeService& service, long long ownerId);

    struct Item
    {
        long long id = 0, parent = 0, owner = 0;
        std::string name, type, hash, storageName;
        long long size = 0, created = 0, modified = 0;
        bool favourite = false, shared = false, factory = false;
        double rating = 0;
        int tempo = 0;
        std::vector<long long> tags, children;
        bool isFolder() const { return type == "folder"; }
    };

    /** A copy of the item; an item with id 0 when there is none. */
    Item item (long long id) const;
    /** The ids of the items of that name, in id order. */
    std::vector<long long> idsNamed (const std::string& name) const;

private:
    struct State;
    std::shared_ptr<State> state;
};
