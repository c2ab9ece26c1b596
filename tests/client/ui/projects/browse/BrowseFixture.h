#pragma once

// The browse tab on the desktop (under Xvfb) against the fake service's public-project search,
// in a logged-in session with the user's real database. The session's three music programs
// (2 and 3 in use) and the other users 5, 6 and 7 come from the project views' fixture.

#include "client/comm/ChatManager.h"
#include "client/ui/projects/KVBrowseTab.h"
#include "client/ui/projects/ProjectViewsFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace kvtest
{
    /** One public project of the search reply. */
    inline std::string publicProject (int id, const std::string& title, long long dateMod, long long owner = 5,
                                      bool withPreview = true, int software = 2, long long room = 0)
    {
        std::string json = "{\"id\": " + std::to_string (id) + ", \"title\": \"" + title + "\", \"user_id\": "
                         + std::to_string (owner) + ", \"type\": 3, \"date_mod\": " + std::to_string (dateMod)
                         + ", \"software\": " + std::to_string (software) + ", \"rate\": 3, \"room_id\": "
                         + std::to_string (room) + ", \"description\": \"About " + title + "\"";
        if (withPreview)
            json += ", \"mixdown\": {\"url\": \"http://127.0.0.1:9/mix" + std::to_string (id) + ".mp3\", \"name\": \"mix\"}";
        return json + "}";
    }

    /** The search reply around the projects. */
    inline std::string searchReply (const std::vector<std::string>& projects)
    {
        std::string list;
        for (const auto& p : projects)
            list += (list.empty() ? "" : ",") + p;
        return "{\"limit\": 0, \"offset\": 0, \"all\": " + std::to_string (projects.size()) + ", \"count\": "
               + std::to_string (projects.size()) + ", \"projects\": [" + list + "]}";
    }

    struct BrowseViews : public ProjectViews
    {
        BrowseViews()
        {
            ChatManager::deleteInstance();
            // In reply order: oldest first, so the newest-first sort shows.
            s.projects.setNewProjects (searchReply ({ publicProject (21, "Dawn", 100),
                                                      publicProject (22, "Noon", 300, 6, false),
                                                      publicProject (23, "Dusk", 200, 7) }));
        }

        ~BrowseViews() override
        {
            tab.reset();
            pumpFor (20);
            ChatManager::deleteInstance();
        }

        /** Opens the tab and waits for the search that the sort box's first selection starts. */
        void open (int w = 900, int h = 600)
        {
            tab = std::make_unique<KVBrowseTab>();
            tab->setSize (w, h);
            tab->addToDesktop (0);
            tab->setVisible (true);
            ASSERT_TRUE (pumpUntil ([this] { return tab->getLoadNumber() >= 2 && ! tab->isLoading(); }, 10000));
        }

        /** Waits until the newest search has made its tiles. */
        ::testing::AssertionResult settled (int timeoutMs = 10000)
        {
            if (pumpUntil ([this] { return ! tab->isLoading(); }, timeoutMs))
                return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << "the search of number " << tab->getLoadNumber() << " did not end";
        }

        KVTiledMediaBrowserContainer& grid()  { return tab->getTiledBrowser().getContainer(); }

        /** The captions of the tiles, in grid order. */
        juce::StringArray captions()
        {
            juce::StringArray found;
            for (int i = 0; i < grid().getNumItems(); ++i)
                found.add (grid().getItemAt (i)->getCaption());
            return found;
        }

        std::vector<FakeRequest> searches() const { return s.client.service.requestsTo ("GET", "/api/new-projects"); }

        std::unique_ptr<KVBrowseTab> tab;
    };
}
