#pragma once

// A plug-in process on the desktop link for one test: HOME in a fresh folder, a bare desktop
// end that the test drives byte by byte, and the plug-in's manager, catalogue and contacts
// built fresh and connected to it.

#include "plugin/host/PluginsManager.h"
#include "plugin/presets/ContactsManager.h"
#include "plugin/presets/IpcClient.h"
#include "plugin/presets/PresetsTracker.h"
#include "common/db/DBConnector.h"
#include "platform/KVNotificationCenter.h"
#include "support/KVTestUtils.h"
#include "support/RecordedNotices.h"
#include "support/RawLinkSocket.h"

#include <mutex>

namespace kvtest
{

    inline void resetPluginLink()
    {
        PluginsManager::deleteInstance();
        PresetsTracker::deleteInstance();
        ContactsManager::deleteInstance();
        DBConnector::deleteInstance();
        for (auto* count : { &IpcClient::numOfPresets, &IpcClient::numOfTags, &IpcClient::numOfKits, &IpcClient::numOfContacts })
            count->store (0);
        IpcClient::openClient = false;
        IpcClient::setServerPort (IpcClient::defaultPort);
    }

    struct LinkSession
    {
        LinkSession()
        {
            resetPluginLink();
            IpcClient::setServerPort (desktop.getPort());
            PresetsTracker::getInstance();
            ContactsManager::getInstance();
            manager = PluginsManager::getInstance();
        }

        ~LinkSession()
        {
            pumpFor (20);
            resetPluginLink();
        }

        IpcClient& client()   { return *manager->getInterProcessConnection(); }

        /** Connects the plug-in and takes the desktop's end; drops the contacts request the
            plug-in sends first. */
        bool connect()
        {
            if (! client().connectToSocket ("127.0.0.1", desktop.getPort(), 1000))
                return false;
            peer = std::make_unique<RawLinkSocket> (desktop.accept());
            const auto request = peer->readFrame();
            return request && request->size() == 1644;
        }

        template <typename Record>
        bool send (const Record& record)   { return sendBytes (&record, sizeof (record)); }

        bool sendBytes (const void* data, size_t size)
        {
            const auto* bytes = static_cast<const char*> (data);
            return peer->sendFrame (std::vector<char> (bytes, bytes + size));
        }

        bool send (const juce::MemoryBlock& block)   { return sendBytes (block.getData(), block.getSize()); }

        TempFolder homeFolder;
        ScopedEnv homeEnv { "HOME", homeFolder.get().getFullPathName().toRawUTF8() };
        ScopedEnv dataEnv { "XDG_DATA_HOME", (homeFolder.get().getFullPathName() + "/data").toRawUTF8() };
        RawLinkListener desktop;
        PluginsManager* manager = nullptr;
        std::unique_ptr<RawLinkSocket> peer;
    };
}
