#include "DemoLibrary.h"

#include "DemoAssets.h"
#include "DemoJson.h"

#include <algorithm>
#include <functional>

struct DemoLibrary::State
{
    mutable std::mutex lock;
    FakeService* service = nullptr;
    long long owner = 0;
    std::map<long long, Item> items;
    std::vector<long long> roots;
    struct Tag { long long id; std::string type, value; long long user; };
    std::map<long long, Tag> tags;
    long long nextItem = 1000, nextTag = 100;

    /** Appends an item under its parent (0: a root) and returns its id. */
    long long add (Item item)
    {
        if (item.id == 0)
            item.id = nextItem++;
        if (item.created == 0)
            item.created = demo::daysAgo (30);
        if (item.modified == 0)
            item.modified = item.created;
        const auto id = item.id;
        if (item.parent == 0)
            roots.push_back (id);
        else if (auto found = items.find (item.parent); found != items.end())
            found->second.children.push_back (id);
        items[id] = std::move (item);
        return id;
    }

    /** A file of the library whose bytes lie in the storage under "media/<hash>". */
    long long addFile (long long parent, const std::string& name, const std::string& bytes, long long fileOwner,
                       double rating = 0, bool favourite = false, std::vector<long long> tagIds = {}, int tempo = 0)
    {
        Item file;
        file.parent = parent;
        file.owner = fileOwner;
        file.name = name;
        file.type = "sound";
        file.hash = demo::sha256 (bytes);
        file.size = (long long) bytes.size();
        file.storageName = "media/" + file.hash;
        file.rating = rating;
        file.favourite = favourite;
        file.tags = std::move (tagIds);
        file.tempo = tempo;
        file.factory = isFactory (parent);
        file.shared = items.count (parent) > 0 && items[parent].shared;
        service->putStored (file.storageName, bytes);
        return add (file);
    }

    long long addFolder (long long parent, const std::string& name, long long folderOwner, long long id = 0)
    {
        Item folder;
        folder.id = id;
        folder.parent = parent;
        folder.owner = folderOwner;
        folder.name = name;
        folder.type = "folder";
        folder.factory = parent != 0 && isFactory (parent);
        folder.shared = parent != 0 && items.count (parent) > 0 && items[parent].shared;
        return add (folder);
    }

    bool isFactory (long long id) const
    {
        const auto found = items.find (id);
        return found != items.end() && found->second.factory;
    }

    static std::string timeText (long long seconds)
    {
        return juce::Time (seconds * 1000).toISO8601 (true).toStdString();
    }

    /** An item as the "/media" list gives it. */
    juce::var listed (const Item& item) const
    {
        juce::Array<juce::var> tagIds;
        for (auto tag : item.tags)
            tagIds.add (demo::number (tag));

        auto json = demo::object ({ { "id", demo::number (item.id) }, { "name", juce::String (item.name) },
                                    { "type", juce::String (item.type) }, { "hash", juce::String (item.hash) },
                                    { "size", demo::number (item.size) }, { "owner", demo::number (item.owner) },
                                    { "favourite", item.favourite }, { "shared", item.shared },
                                    { "factory_lib", item.factory }, { "rating", item.rating }, { "tempo", item.tempo },
                                    { "tags", tagIds }, { "created", juce::String (timeText (item.created)) },
                                    { "modified", juce::String (timeText (item.modified)) } });

        if (item.isFolder() || juce::String (item.name).endsWithIgnoreCase (".sound"))
        {
            juce::Array<juce::var> content;
            for (auto child : item.children)
                if (auto found = items.find (child); found != items.end())
                    content.add (listed (found->second));
            json.getDynamicObject()->setProperty ("content", content);
        }
        return json;
    }

    /** An item as "/media/{id}" gives it: with the address of its bytes. */
    juce::var single (const Item& item) const
    {
        auto json = demo::object ({ { "id", demo::number (item.id) }, { "name", juce::String (item.name) },
                                    { "size", demo::number (item.size) }, { "hash", juce::String (item.hash) } });
        if (! item.storageName.empty())
            json.getDynamicObject()->setProperty ("url", juce::String (service->storageUrl (item.storageName)));

        if (item.isFolder() || juce::String (item.name).endsWithIgnoreCase (".sound"))
        {
            juce::Array<juce::var> content;
            for (auto child : item.children)
                if (auto found = items.find (child); found != items.end())
                    content.add (single (found->second));
            json.getDynamicObject()->setProperty ("content", content);
        }
        return json;
    }

    void remove (long long id)
    {
        const auto found = items.find (id);
        if (found == items.end())
            return;
        const auto children = found->second.children;
        const auto parent = found->second.parent;
        for (auto child : children)
            remove (child);
        if (auto p = items.find (parent); p != items.end())
            p->second.children.erase (std::remove (p->second.children.begin(), p->second.children.end(), id), p->second.children.end());
        roots.erase (std::remove (roots.begin(), roots.end(), id), roots.end());
        items.erase (id);
    }

    /** A registration of one described item: its new id (the parent must exist). */
    long long registerItem (const juce::var& description)
    {
        auto parent = (long long) (juce::int64) description.getProperty ("parent", 0);
        if (parent == -10)
            parent = (long long) (juce::int64) description.getProperty ("sound_parent", 0);
        if (items.count (parent) == 0)
            return 0;

        Item item;
        item.parent = parent;
        item.owner = owner;
        item.name = description.getProperty ("name", "").toString().toStdString();
        item.type = description.getProperty ("type", "file").toString() == "folder" ? "folder" : "sound";
        item.hash = description.getProperty ("hash", "").toString().toStdString();
        item.size = (long long) (juce::int64) description.getProperty ("size", 0);
        item.factory = isFactory (parent);
        item.created = item.modified = juce::Time::currentTimeMillis() / 1000;
        if (! item.isFolder())
            item.storageName = "media/" + item.hash;
        if (item.name.empty())
            return 0;
        return add (item);
    }
};

namespace
{
    long long idIn (const FakeRequest& request, size_t index = 0)
    {
        return std::stoll (request.pathMatches.at (index));
    }

    FakeReply success()  { return FakeReply::json (R"({"success": true, "error": ""})"); }
    FakeReply missing()  { return FakeReply::json (R"({"success": false, "error": "No such item"})", 404); }
}

DemoLibrary::DemoLibrary (FakeService& service, long long ownerId) : state (std::make_shared<State>())
{
    auto s = state;
    s->service = &service;
    s->owner = ownerId;

    service.on ("GET", "/api/media", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        juce::Array<juce::var> roots;
        for (auto id : s->roots)
            roots.add (s->listed (s->items[id]));
        return FakeReply::json (demo::text (roots));
    });

    service.on ("GET", R"(/api/media/(\d+))", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->items.find (idIn (request));
        return found != s->items.end() ? FakeReply::json (demo::text (s->single (found->second))) : missing();
    });

    // Upload descriptions: the bytes go to the storage under their hash, unless they are there.
    service.on ("POST", "/api/media/", [s] (const FakeRequest& request)
    {
        const auto described = demo::parse (request.body);
        const auto answer = [s] (const juce::var& item)
        {
            const auto hash = item.getProperty ("hash", "").toString().toStdString();
            const bool exists = ! hash.empty() && ! s->service->stored ("media/" + hash).empty();
            return demo::object ({ { "exists", exists }, { "url", juce::String (s->service->storageUrl ("media/" + hash)) },
                                   { "error", false }, { "errorDescription", "" } });
        };

        if (auto* list = described.getArray())
        {
            juce::Array<juce::var> answers;
            for (const auto& item : *list)
                answers.add (answer (item));
            return FakeReply::json (demo::text (answers));
        }
        return FakeReply::json (demo::text (answer (described)));
    });

    auto registration = [s] (const FakeRequest& request)
    {
        const auto described = demo::parse (request.body);
        std::lock_guard<std::mutex> guard (s->lock);

        if (auto* list = described.getArray())
        {
            juce::Array<juce::var> answers;
            for (const auto& item : *list)
            {
                const auto id = s->registerItem (item);
                answers.add (id > 0 ? demo::object ({ { "id", demo::number (id) } })
                                    : demo::object ({ { "error", true }, { "errorDescription", "The folder is unknown" } }));
            }
            return FakeReply::json (demo::text (answers));
        }

        // An edit of an item the library holds: its new hash and size.
        const auto id = (long long) (juce::int64) described.getProperty ("id", 0);
        const auto found = s->items.find (id);
        if (found == s->items.end())
            return FakeReply::json (R"({"error": true, "errorDescription": "No such item"})");
        auto& item = found->second;
        if (described.hasProperty ("hash"))
        {
            item.hash = described.getProperty ("hash", "").toString().toStdString();
            item.storageName = "media/" + item.hash;
        }
        if (described.hasProperty ("size"))
            item.size = (long long) (juce::int64) described.getProperty ("size", 0);
        if (described.hasProperty ("tempo"))
            item.tempo = (int) described.getProperty ("tempo", 0);
        if (described.hasProperty ("name"))
            item.name = described.getProperty ("name", "").toString().toStdString();
        item.modified = juce::Time::currentTimeMillis() / 1000;
        return FakeReply::json ("{\"id\": " + std::to_string (id) + "}");
    };
    service.on ("PUT", "/api/media/", registration);
    service.on ("PUT", "/api/media/tempo/1/", registration);

    service.on ("DELETE", R"(/api/media/(\d+))", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        if (s->items.count (idIn (request)) == 0)
            return missing();
        s->remove (idIn (request));
        return success();
    });

    // Changes of one item: POST sets a mark and DELETE clears it; a rating takes its number.
    const auto changeItem = [s] (std::function<void (Item&, const FakeRequest&)> change)
    {
        return [s, change] (const FakeRequest& request)
        {
            std::lock_guard<std::mutex> guard (s->lock);
            const auto found = s->items.find (idIn (request));
            if (found == s->items.end())
                return missing();
            change (found->second, request);
            return success();
        };
    };
    const auto favourite = changeItem ([] (Item& item, const FakeRequest& r) { item.favourite = r.method == "POST"; });
    const auto share = changeItem ([] (Item& item, const FakeRequest& r) { item.shared = r.method == "POST"; });
    service.on ("POST", R"(/api/media/favourites/(\d+))", favourite);
    service.on ("DELETE", R"(/api/media/favourites/(\d+))", favourite);
    service.on ("POST", R"(/api/media/(\d+)/share/(all|\d+))", share);
    service.on ("DELETE", R"(/api/media/(\d+)/share/(all|\d+))", share);
    service.on ("PUT", R"(/api/media/(\d+)/rate/([0-9.]+))", changeItem ([] (Item& item, const FakeRequest& r)
    {
        item.rating = juce::String (r.pathMatches.at (1)).getDoubleValue();
    }));

    service.on ("GET", "/api/media/tags", [s] (const FakeRequest&)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        juce::Array<juce::var> list;
        for (const auto& [id, tag] : s->tags)
            list.add (demo::object ({ { "id", demo::number (id) }, { "type", juce::String (tag.type) },
                                      { "value", juce::String (tag.value) }, { "user_id", demo::number (tag.user) } }));
        return FakeReply::json (demo::text (list));
    });

    service.on ("POST", "/api/media/tags/new", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto id = s->nextTag++;
        s->tags[id] = { id, demo::formValue (request.body, "type").toStdString(),
                        demo::formValue (request.body, "value").toStdString(), s->owner };
        return FakeReply::json ("{\"id\": " + std::to_string (id) + "}");
    });

    service.on ("DELETE", R"(/api/media/tags/(\d+))", [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto id = idIn (request);
        s->tags.erase (id);
        for (auto& [itemId, item] : s->items)
            item.tags.erase (std::remove (item.tags.begin(), item.tags.end(), id), item.tags.end());
        return success();
    });

    auto bind = [s] (const FakeRequest& request)
    {
        std::lock_guard<std::mutex> guard (s->lock);
        const auto found = s->items.find (idIn (request));
        const auto tag = idIn (request, 1);
        if (found == s->items.end() || s->tags.count (tag) == 0)
            return missing();
        auto& tags = found->second.tags;
        tags.erase (std::remove (tags.begin(), tags.end(), tag), tags.end());
        if (request.method == "POST")
            tags.push_back (tag);
        return success();
    };
    service.on ("POST", R"(/api/media/(\d+)/tag/(\d+))", bind);
    service.on ("DELETE", R"(/api/media/(\d+)/tag/(\d+))", bind);

    // The demo library.
    std::lock_guard<std::mutex> guard (s->lock);
    const long long mira = 2, tobias = 3;
    s->tags[1] = { 1, "genre", "Lo-fi", 0 };
    s->tags[2] = { 2, "mood", "Warm", 0 };
    s->tags[3] = { 3, "genre", "Techno", 0 };
    s->tags[4] = { 4, "mood", "Dark", ownerId };

    const auto user = s->addFolder (0, "User", ownerId, 1);
    const auto personal = s->addFolder (user, "Personal", ownerId, 10);
    s->addFile (personal, "Morning Keys.wav", demo::toneWav (261.63, 1.6), ownerId, 4, true, { 2 });
    s->addFile (personal, "Bass Line 92bpm.wav", demo::toneWav (55.0, 2.0), ownerId, 3, false, { 4 }, 92);
    s->addFile (personal, "Vocal Chop.wav", demo::toneWav (440.0, 0.8), ownerId, 0, false);

    const auto kits = s->addFolder (user, "Kits", ownerId, 11);
    s->addFile (kits, "Dusty Kick.wav", demo::drumWav (false, 0.5), ownerId, 5, true, { 1 });
    s->addFile (kits, "Tape Snare.wav", demo::drumWav (true, 0.4), ownerId, 3, false, { 1 });

    const auto instruments = s->addFolder (user, "Instruments", ownerId, 12);
    {
        const std::string preset = "<?xml version=\"1.0\"?>\n<VirorovPreset name=\"Felt Piano\"/>\n";
        Item sound;
        sound.parent = instruments;
        sound.owner = ownerId;
        sound.name = "Felt Piano.sound";
        sound.type = "instrument";
        sound.hash = demo::sha256 (preset);
        sound.size = (long long) preset.size();
        sound.storageName = "media/" + sound.hash;
        sound.rating = 4;
        sound.tags = { 2 };
        s->service->putStored (sound.storageName, preset);
        const auto piano = s->add (sound);
        s->addFile (piano, "Felt Piano preview.wav", demo::toneWav (196.0, 1.5), ownerId);
        s->addFile (piano, "Felt Piano C3.wav", demo::toneWav (130.81, 1.5), ownerId);
    }

    const auto loops = s->addFolder (user, "Audio loops", ownerId, 13);
    s->addFile (loops, "Pad Loop 80bpm.wav", demo::toneWav (329.63, 2.0), ownerId, 2, false, { 2 }, 80);

    const auto factory = s->addFolder (0, "Factory", 0, 2);
    s->items[factory].factory = true;
    const auto drums = s->addFolder (factory, "Drums", 0, 20);
    s->addFile (drums, "Factory Kick.wav", demo::drumWav (false, 0.6), 0, 5, true, { 3 });
    s->addFile (drums, "Factory Hat.wav", demo::drumWav (true, 0.15), 0, 4, false, { 3 });
    const auto keys = s->addFolder (factory, "Keys", 0, 21);
    s->addFile (keys, "Electric Piano.wav", demo::toneWav (349.23, 1.6), 0, 4, false, { 1, 2 });
    s->addFile (keys, "Glass Bell.wav", demo::toneWav (880.0, 1.2), 0, 3, false, { 2 });

    const auto shared = s->addFolder (0, "Shared", 0, 3);
    s->items[shared].shared = true;
    s->addFile (shared, "Mira's Guitar.wav", demo::toneWav (146.83, 1.8), mira, 4, true, { 2 });
    const auto fromTobias = s->addFolder (shared, "From Tobias", tobias, 30);
    s->addFile (fromTobias, "Synth Arp 120bpm.wav", demo::toneWav (523.25, 1.0), tobias, 3, false, { 3 }, 120);
}

DemoLibrary::Item DemoLibrary::item (long long id) const
{
    std::lock_guard<std::mutex> guard (state->lock);
    const auto found = state->items.find (id);
    return found != state->items.end() ? found->second : Item();
}

std::vector<long long> DemoLibrary::idsNamed (const std::string& name) const
{
    std::lock_guard<std::mutex> guard (state->lock);
    std::vector<long long> ids;
    for (const auto& [id, item] : state->items)
        if (item.name == name)
            ids.push_back (id);
    return ids;
}
