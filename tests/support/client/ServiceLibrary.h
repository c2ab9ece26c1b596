#pragma once

// The service's media library as a server keeps it, on the fake service: the tree "/media"
// lists, items registered since with the address of their stored bytes, and the upload
// addresses it hands out.

#include "support/client/FakeService.h"
#include "support/client/LibraryFixture.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace kvtest
{
    /** The service's library as the service keeps it: the user's root folder with "Personal",
        and every item registered since, owned by whoever registered it (the logged-in user).
        "/media" lists the tree, "/media/{id}" an item with the address of its bytes. */
    struct ServiceLibrary
    {
        struct Item
        {
            int id = 0, parent = 0, owner = 0;
            juce::String name, type, hash;
            juce::int64 size = 0;
            std::string stored;   // the storage name of its bytes
        };

        explicit ServiceLibrary (FakeService& s) : service (s)
        {
            reset();

            service.on ("GET", "/api/media", [this] (const FakeRequest&)
            {
                const std::lock_guard<std::mutex> guard (lock);
                return FakeReply::json (juce::JSON::toString (listUnder (0), true).toStdString());
            });

            service.on ("GET", R"(/api/media/(\d+))", [this] (const FakeRequest& request)
            {
                const std::lock_guard<std::mutex> guard (lock);
                const int id = std::stoi (request.pathMatches.at (0));
                for (const auto& item : items)
                    if (item.id == id)
                    {
                        auto described = objectOf (item);
                        described.getDynamicObject()->setProperty ("url", juce::String (service.storageUrl (item.stored)));
                        return FakeReply::json (juce::JSON::toString (described, true).toStdString());
                    }
                return FakeReply::withStatus (404);
            });

            // The upload description: an address for the bytes of each item.
            service.on ("POST", "/api/media/", [this] (const FakeRequest& request)
            {
                const auto described = juce::JSON::parse (juce::String (request.body));
                const std::lock_guard<std::mutex> guard (lock);
                return FakeReply::json (LibraryFixture::answersFor (described.size(), [&] (juce::DynamicObject& answer, int i)
                {
                    const auto name = "upload" + std::to_string (++uploads);
                    addresses[described[i].getProperty ("name", {}).toString()] = name;
                    answer.setProperty ("exists", false);
                    answer.setProperty ("url", juce::String (service.storageUrl (name)));
                }));
            });

            // The registration: a new item under a folder the service knows, owned by the one
            // who registers it, answered with its id alone.
            service.on ("PUT", "/api/media/", [this] (const FakeRequest& request)
            {
                const auto described = juce::JSON::parse (juce::String (request.body));
                const std::lock_guard<std::mutex> guard (lock);
                return FakeReply::json (LibraryFixture::answersFor (described.size(), [&] (juce::DynamicObject& answer, int i)
                {
                    const auto& d = described[i];
                    Item added;
                    added.parent = (int) d.getProperty ("parent", 0);
                    added.name = d.getProperty ("name", {}).toString();
                    added.type = d.getProperty ("type", "file").toString();
                    added.hash = d.getProperty ("hash", {}).toString();
                    added.size = (juce::int64) d.getProperty ("size", 0);
                    added.owner = 1;
                    added.stored = addresses[added.name];

                    if (refuseFolders && added.type == "folder")
                    {
                        answer.setProperty ("error", true);
                        answer.setProperty ("errorDescription", "Not allowed");
                        return;
                    }

                    for (const auto& item : items)
                        if (item.id == added.parent && item.type == "folder")
                        {
                            added.id = ++lastId;
                            items.push_back (added);
                            answer.setProperty ("id", added.id);
                            return;
                        }

                    answer.setProperty ("error", true);
                    answer.setProperty ("errorDescription", "The folder is unknown");
                }));
            });
        }

        static juce::var objectOf (const Item& item)
        {
            auto* object = new juce::DynamicObject();
            object->setProperty ("id", item.id);
            object->setProperty ("type", item.type);
            object->setProperty ("name", item.name);
            object->setProperty ("owner", item.owner);
            if (item.type != "folder")
            {
                object->setProperty ("hash", item.hash);
                object->setProperty ("size", item.size);
            }
            return juce::var (object);
        }

        juce::var listUnder (int parent) const
        {
            juce::var list = juce::Array<juce::var>();
            for (const auto& item : items)
                if (item.parent == parent)
                {
                    auto object = objectOf (item);
                    if (item.type == "folder")
                        object.getDynamicObject()->setProperty ("content", listUnder (item.id));
                    list.append (object);
                }
            return list;
        }

        /** The items registered under the folder of that name. */
        std::vector<Item> itemsIn (const juce::String& folderName)
        {
            const std::lock_guard<std::mutex> guard (lock);
            std::vector<Item> found;
            for (const auto& folder : items)
                if (folder.name == folderName && folder.type == "folder")
                    for (const auto& item : items)
                        if (item.parent == folder.id)
                            found.push_back (item);
            return found;
        }

        /** Back to the user's root folder with "Personal" and nothing else. */
        void reset()
        {
            const std::lock_guard<std::mutex> guard (lock);
            items = { { 1, 0, 1, "User", "folder", {}, 0, {} }, { 4, 1, 1, "Personal", "folder", {}, 0, {} } };
            addresses.clear();
            refuseFolders = false;
        }

        void add (Item item)
        {
            const std::lock_guard<std::mutex> guard (lock);
            items.push_back (item);
        }

        FakeService& service;
        std::mutex lock;
        std::vector<Item> items;
        std::map<juce::String, std::string> addresses;
        int lastId = 100, uploads = 0;
        std::atomic<bool> refuseFolders { false };
    };
}
