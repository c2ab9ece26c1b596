// Quitting while background work of the views waits for the server: the quit abandons the
// calls and joins the workers before the services go, so it never waits for the server and no
// work goes on into a deleted service.

#include "AppSession.h"

#include "client/model/records/KVInvite.h"
#include "client/net/WorkerLauncher.h"
#include "client/projects/ProjectManager.h"
#include "client/ui/projects/ProjectViewsFixture.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "client/ui/projects/tree/KVProjectManagementComponent.h"
#include "client/ui/projects/tree/KVSentReceivedRowComponent.h"
#include "client/ui/projects/wizards/KVBranchCreation.h"
#include "support/client/FakeMembers.h"
#include "support/client/FakeProjects.h"
#include "support/client/StalledRequests.h"

#include <fstream>
#include <sstream>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace QuitWhileWorkersWaitTestFile
{

namespace
{
    /** Connections of this process's client side to the port that are still open: a call that
        is still waiting for the server. */
    int openConnectionsTo (int port)
    {
        int open = 0;
        std::ifstream table ("/proc/net/tcp");
        std::string line;
        std::getline (table, line);   // the heading
        while (std::getline (table, line))
        {
            std::istringstream fields (line);
            std::string slot, local, remote, state;
            fields >> slot >> local >> remote >> state;
            const auto colon = remote.find (':');
            if (colon == std::string::npos)
                continue;
            const int remotePort = (int) std::stol (remote.substr (colon + 1), nullptr, 16);
            if (remotePort == port && state == "01")   // established
                ++open;
        }
        return open;
    }

    /** The running application with projects, a received invitation and a team. */
    struct Running
    {
        Running()
        {
            members.addInvitation (21, 7, 5, 1);
            projects.setProjectList (kvtest::projectListJson());
            projects.setContributors (7, R"([{"id": 1, "type": "master"}, {"id": 5, "type": "editor"}])");
            s.session.users.addUser (5, FakeUsers::userJson (5, "user5"));
            s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
            s.alerts.answer = 0;   // "Yes" to "Delete project"
        }

        bool start()
        {
            app = &s.start();
            if (app->launchWindow == nullptr)
                return false;
            auto* service = ProjectManager::getInstance();
            service->updateProjectsInfo();
            // The application may have read the invitations already: then nothing changes.
            service->getInvites();
            return kvtest::pumpUntil ([service] { return service->getProjectByID (7) != nullptr; }, 10000)
                && invite (21) != nullptr;
        }

        IProjectManager::InvitePtr invite (int id)
        {
            for (const auto& candidate : ProjectManager::getInstance()->accessInvites())
                if (candidate != nullptr && candidate->GetID() == id)
                    return candidate;
            return nullptr;
        }

        kvtest::AppSession s;
        FakeProjects projects { s.session.service };
        FakeMembers members { s.session.service };
        kvtest::TestApplication* app = nullptr;
    };

    /** The received invitation's row, answered with one of its buttons. */
    void answerInvitation (Running& r, const juce::String& buttonName)
    {
        juce::ListBox list;
        KVSentReceivedRowComponent row (&list, KVSentReceivedRowComponent::Horizontal, true);
        row.setSize (500, 64);
        row.addButton ("receivedAcceptImageButton", 20, 20, juce::Image (juce::Image::ARGB, 20, 20, true));
        row.addButton ("receivedDeclineImageButton", 20, 20, juce::Image (juce::Image::ARGB, 20, 20, true));
        row.setInvite (r.invite (21));
        for (auto* button : row.getButtonsGroup().getButtons())
            if (button->getName() == buttonName)
                button->triggerClick();
        kvtest::pumpFor (20);
    }

    void deleteProject (Running&)
    {
        KVProjectList list (0);
        list.setSize (700, 600);
        list.addToDesktop (0);
        list.setVisible (true);
        list.ReloadProjects();
        ASSERT_TRUE (kvtest::pumpUntil ([&list] { return list.getTreeView().getRootItem() != nullptr
                                                         && list.getTreeView().getRootItem()->getNumSubItems() > 0; }, 10000));
        auto* night = kvtest::ProjectViews::child (*list.getTreeView().getRootItem(), "Night Drive");
        ASSERT_NE (night, nullptr);
        night->deleteProject();
    }

    void loadRights (Running&)
    {
        auto project = *ProjectManager::getInstance()->getProjectByID (7);
        KVProjectManagementComponent dialog (&project, nullptr);
        kvtest::pumpFor (20);
    }

    void changeRight (Running&)
    {
        auto project = *ProjectManager::getInstance()->getProjectByID (7);
        KVProjectManagementComponent dialog (&project, nullptr);
        ASSERT_TRUE (kvtest::pumpUntil ([&dialog]
        {
            return dialog.getUpdatesApplied() >= 1 && ! dialog.getRows().empty() && dialog.getRows()[0].user->GetId() != 0;
        }, 10000));
        dialog.chooseRight (0, "viewer");
        kvtest::pumpFor (20);
    }

    void createBranch (Running&)
    {
        KVBranchCreation::start ("feature", 7, [] (int) {});
    }

    struct Action
    {
        const char* name;
        const char* method;
        const char* path;
        std::function<void (Running&)> act;
    };

    const Action actions[] = {
        { "accept an invitation",  "POST",   R"(/api/projects/7/invitations/21)", [] (Running& r) { answerInvitation (r, "receivedAcceptImageButton"); } },
        { "decline an invitation", "DELETE", R"(/api/projects/7/invitations/21)", [] (Running& r) { answerInvitation (r, "receivedDeclineImageButton"); } },
        { "delete a project",      "DELETE", R"(/api/projects/7)",                deleteProject },
        { "load the rights",       "GET",    R"(/api/projects/7/contributors)",   loadRights },
        { "change a right",        "PUT",    R"(/api/projects/7/members/\d+/type)", changeRight },
        { "create a branch",       "POST",   R"(/api/projects/7/branches)",       createBranch },
    };
}

TEST (QuitWhileWorkersWait, TheQuitAbandonsTheCallAndJoinsTheWorkerBeforeTheServicesGo)
{
    if (! kvtest::AppSession::haveKeyring())
        GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";

    for (const auto& action : actions)
    {
        SCOPED_TRACE (action.name);
        Running r;
        ASSERT_TRUE (r.start());

        kvtest::StalledRequests stalled (r.s.session.service, action.method, action.path);
        action.act (r);
        ASSERT_TRUE (kvtest::pumpUntil ([&stalled] { return stalled.haveArrived(); }, 10000));
        const int port = r.s.session.service.port();
        ASSERT_GE (openConnectionsTo (port), 1) << "the held call";

        r.s.app.reset();

        EXPECT_FALSE (stalled.areReleased()) << "the quit waited for the server";
        EXPECT_EQ (openConnectionsTo (port), 0) << "a call still waits after the quit";
        EXPECT_EQ (WorkerLauncher::numLive(), 0);

        // The server answers now: nothing is left to take the answer.
        stalled.release();
        kvtest::pumpFor (100);
        EXPECT_EQ (WorkerLauncher::numLive(), 0);
    }
}

} // namespace QuitWhileWorkersWaitTestFile
