/*
 * Stands in as the link server's library service for as long as the object lives: the constructor
 * registers it and the destructor takes it out again. Actions arriving over the link become one
 * line of text each through note(), which a test reads with all() or follows live with onCall. The
 * two getters for the library and its location return data without leaving a line.
 */
#pragma once

// The library service behind the desktop's link for tests: it records every call as text and,
// when asked to, answers the plug-ins' feed requests with a small library of its own.

#include "common/link/IpcCommon.h"
#include "client/comm/IpcLibraryService.h"
#include "client/comm/KVIpcServer.h"
#include "client/library/KVMediaLibFile.h"
#include "client/model/records/KVMediaLibTag.h"

#include <juce_core/juce_core.h>

#include <mutex>

namespace kvtest
{
    struct FakeLinkLibrary : public IpcLibraryService
    {
        explicit FakeLinkLibrary (juce::File libraryFolder) : folder (std::move (libraryFolder))
        {
            // The ids are deliberately unlike positions: id 9 is items[1] and is named
            // "item9.wav".
            for (const int id : { 5, 9, 12 })
            {
                auto* object = new juce::DynamicObject();
                object->setProperty ("id", id);
                object->setProperty ("name", "item" + juce::String (id) + ".wav");
                object->setProperty ("type", "file");
                object->setProperty ("owner", 1);
                // The var takes a reference to the counted object and frees it, so nothing here
                // deletes it.
                juce::var json (object);
                items.add (new KVMediaLibFile (json, nullptr, nullptr));
            }
            // Registration comes last, so a call from the link finds the items already filled in.
            KVIpcServer::setLibraryService (this);
        }

        ~FakeLinkLibrary() override   { KVIpcServer::setLibraryService (nullptr); }

        // The lock covers only the append. onCall runs after it is released, so it may call all()
        // or note() itself without deadlock. onCall is not guarded, so set it before calls can
        // arrive.
        void note (const juce::String& call)
        {
            {
                std::lock_guard<std::mutex> g (lock);
                calls.add (call);
            }
            if (onCall)
                onCall (call);
        }

        // Returns a copy made under the lock, which stays valid while further calls are being
        // recorded.
        juce::StringArray all()   { std::lock_guard<std::mutex> g (lock); return calls; }

        /** With feeds on, the full feeds send the items as presets and the tags to the peers. */
        void broadcastTagsForPlugins (bool full, KVMediaLibTag*) override
        {
            note ("tags " + juce::String ((int) full));
            // The tag list starts empty, so a test must add tags for this feed to carry any.
            if (feeds && full)
                KVIpcServer::getInstance()->sendTagsWithCountToPeers (juce::Array<KVMediaLibTag*> (tags.begin(), tags.size()));
        }

        void broadcastPresetsForPlugins (bool full, KVMediaLibFile*) override
        {
            note ("presets " + juce::String ((int) full));
            if (feeds && full)
            {
                KVIpcServer::getInstance()->sendPresetsWithCountToPeers (juce::Array<KVMediaLibFile*> (items.begin(), items.size()));
                // The kits feed is sent too, with an empty list.
                KVIpcServer::getInstance()->sendKitsWithCountToPeers ({});
            }
        }

        void markFileFavByID (int id) override                                   { note ("fav " + juce::String (id)); }
        void unFavFileByID (int id) override                                     { note ("unfav " + juce::String (id)); }
        // The rating is cut to a whole number in the text: 4.7 for item 5 is recorded as "rate 5
        // 4".
        void rateItemByID (int id, double r) override                            { note ("rate " + juce::String (id) + " " + juce::String ((int) r)); }
        void bindTagToItemByIDs (int item, int tag) override                     { note ("bind " + juce::String (item) + " " + juce::String (tag)); }
        void unBindTagFromItemByIDs (int item, int tag) override                 { note ("unbind " + juce::String (item) + " " + juce::String (tag)); }
        void deleteMediaContentItem (const juce::String& path, int id) override  { note ("delete " + path + " " + juce::String (id)); }
        // The pointers still belong to items and are valid only while this object lives.
        juce::Array<KVMediaLibFile*> getMediaLib (bool, bool) override            { return juce::Array<KVMediaLibFile*> (items.begin(), items.size()); }
        juce::File getMediaLibLocation() override                                 { return folder; }

        void shareByID (int id, const juce::Array<int>& users, bool unshare) override
        {
            juce::StringArray ids;
            for (const int u : users)
                ids.add (juce::String (u));
            // Sharing item 9 with users 3 and 4 reads "share 9 [3,4] 0"; a final 1 means unshare.
            note ("share " + juce::String (id) + " [" + ids.joinIntoString (",") + "] " + juce::String ((int) unshare));
        }

        void startDownloadTask (const juce::Array<KVMediaLibFile*>& chosen, bool notify, int number) override
        {
            juce::StringArray ids;
            for (auto* item : chosen)
                ids.add (juce::String (item->getID()));
            note ("download [" + ids.joinIntoString (",") + "] " + juce::String ((int) notify) + " " + juce::String (number));
        }

        void addFileFromPlugin (const juce::File& file, AddTarget target, const IpcCommon::AddPresetData& record) override
        {
            // The record must hold at least one plug-in, as the name is taken from the first.
            note ("add " + file.getFileName() + " " + juce::String ((int) target) + " " + IpcCommon::readText (record.plugins[0].name));
        }

        juce::File folder;
        juce::OwnedArray<KVMediaLibFile> items;
        juce::OwnedArray<KVMediaLibTag> tags;
        bool feeds = false;
        std::function<void (const juce::String&)> onCall;
        std::mutex lock;
        juce::StringArray calls;
    };
}
