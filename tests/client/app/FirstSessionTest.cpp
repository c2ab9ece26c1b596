// A newcomer's first session, end to end: the local service program that ./run.sh starts,
// the real application logged in through its login window, every tab of both layers of the
// launch window visited (a screenshot of each), a revision pulled from a korvan:// link. No
// error box may show, no task may fail, and the service must have answered every path.

#include "LocalServiceSession.h"

#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/KVLoginWindowContentComponent.h"
#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/model/records/KVSoftware.h"
#include "client/net/ServerTask.h"
#include "client/net/TaskComponent.h"
#include "client/net/TaskPanel.h"
#include "client/net/Web.h"
#include "client/projects/IProjectManager.h"
#include "client/projects/KVSha256.h"
#include "client/ui/chat/KVInvitesTab.h"
#include "client/ui/chat/KVNotificationsTab.h"
#include "client/ui/chat/messages/ChatTreeViewItem.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/library/KVSamplesTab.h"
#include "client/ui/library/panel/KorvanthellMediaLibPanel.h"
#include "client/ui/projects/KVBrowseTab.h"
#include "client/ui/projects/KVLoadProjectTab.h"
#include "client/ui/projects/browse/KVTiledMediaBrowser.h"
#include "client/ui/projects/browse/KVTiledMediaBrowserItem.h"

#include <functional>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace FirstSessionTestFile
{

namespace
{
    struct FirstSession : public kvtest::LocalServiceSession
    {
        FirstSession() : LocalServiceSession ("FirstSession") {}
    };

    int tilesOf (KVBrowseTab& tab)
    {
        int tiles = 0;
        auto& container = tab.getTiledBrowser().getContainer();
        for (int i = 0; i < container.getNumChildComponents(); ++i)
            if (dynamic_cast<KVTiledMediaBrowserItem*> (container.getChildComponent (i)) != nullptr)
                ++tiles;
        return tiles;
    }
}

TEST_F (FirstSession, DemoLoginShowsEveryTabWithContentPullsALinkAndNeverFails)
{
    logIn();

    auto& content = *app->launchWindow->getInterface();
    visit (0, "New project", content.getNewProjectTab(), [] { return true; });

    // The new-project wizard offers the service's genres and skills by name: the demo's lists
    // read as the client reads the service's (a record without its name key reads as a blank).
    ASSERT_TRUE (kvtest::pumpUntil ([] { return skills_loaded.load() && styles_loaded.load(); }, 20000));
    std::vector<std::string> skillTitles, styleNames;
    std::function<void (std::vector<KVSkill>&)> collect = [&] (std::vector<KVSkill>& skills)
    {
        for (auto& skill : skills)
        {
            skillTitles.push_back (skill.GetTitle());
            collect (skill.GetChildren());
        }
    };
    for (auto& [id, skill] : global_skills.snapshot())
    {
        skillTitles.push_back (skill->GetTitle());
        collect (skill->GetChildren());
    }
    for (auto& [id, style] : global_styles.snapshot())
        styleNames.push_back (style->GetName());
    EXPECT_EQ (skillTitles, (std::vector<std::string> { "Producer", "Mixing", "Mastering", "Vocalist", "Guitarist" }));
    EXPECT_EQ (styleNames, (std::vector<std::string> { "Ambient", "Techno", "Jazz", "Lo-fi" }));
    visit (0, "Load project", content.getLoadProjectTab(), [&] { return ! content.getLoadProjectTab().getEmptyScreen().isVisible()
                                                                        && IProjectManager::GetManager()->accessProjectList().size() >= 2; });
    visit (0, "Browse", content.getBrowseTab(), [&] { return tilesOf (content.getBrowseTab()) >= 3; });

    // The public project the demo user helps with offers its conversation, which opens.
    {
        auto& browse = content.getBrowseTab();
        auto& grid = browse.getTiledBrowser().getContainer();
        KVTiledMediaBrowserItem* helped = nullptr;
        ASSERT_TRUE (kvtest::pumpUntil ([&]
        {
            for (int i = 0; i < grid.getNumItems(); ++i)
                if (grid.getItemAt (i)->getCaption() == "Open Strings")
                    helped = grid.getItemAt (i);
            return helped != nullptr && helped->getCommentButton().isVisible();
        }, 20000));
        helped->getCommentButton().triggerClick();
        auto& conversation = browse.getWorkspaceView();
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return conversation.isShowing() && conversation.getRootItem() != nullptr
                                                     && conversation.getRootItem()->getNumSubItems() >= 1; }, 20000));
        kvtest::pumpFor (400);
        kvtest::writeScreenshot (*app->launchWindow, "FirstSession-BrowseConversation");
    }
    visit (0, "Invites", content.getInvitesTab(), [] { return IProjectManager::GetManager()->accessInvites().size() >= 2; });
    visit (0, "Notifications", content.getNotificationsTab(), [&] { return ! content.getNotificationsTab().getEmptyView().isVisible(); });

    // The sound library's layer: every side folder holds something.
    auto* library = content.getSoundLibraryButton();
    ASSERT_NE (library, nullptr);
    library->triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return panel().getLayerStack().back() == 1; }));
    auto& samples = content.getSamplesTab();
    for (const auto* folder : { "Factory", "Personal", "Shared", "Instruments", "Favorites" })
        visit (1, folder, samples, [&] { return samples.getLibPanel() != nullptr && samples.getLibPanel()->getNumItems() > 0; });

    auto* back = panel().getBar (1)->getBackButton();
    ASSERT_NE (back, nullptr);
    back->triggerClick();
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return panel().getLayerStack().back() == 0; }));

    // A korvan:// link of a demo revision: its files arrive and match the server's hashes.
    const auto token = juce::URL::addEscapeChars (IProjectManager::cryptProjectId (3), true);
    app->anotherInstanceStarted ("korvan://pull?t=" + token + "&b=7&r=12&s=2&f=Night%20Drive&n=vocals%20in");
    const auto target = IProjectManager::GetManager()->getDefaultPullDirectory().getChildFile ("Night Drive").getChildFile ("vocals in");
    const auto revision = juce::JSON::parse (WEB::GET (local.site.toStdString() + "/api/projects/3/branches/7/12",
                                                       local.user.toStdString(), local.password.toStdString(), 30));
    const auto* files = revision.getProperty ("revision", {}).getProperty ("files", {}).getArray();
    ASSERT_NE (files, nullptr);
    ASSERT_GE (files->size(), 3);
    const auto allArrived = [&]
    {
        for (const auto& file : *files)
        {
            const auto arrived = target.getChildFile (file.getProperty ("path", "").toString());
            if (! arrived.existsAsFile() || KVSha256::ofFile (arrived).hex != file.getProperty ("hash", "").toString())
                return false;
        }
        return true;
    };
    EXPECT_TRUE (kvtest::pumpUntil (allArrived, 30000)) << "the pulled files did not arrive whole in " << target.getFullPathName();
    EXPECT_TRUE (kvtest::pumpUntil ([] { auto* tasks = TaskPanel::getInstanceWithoutCreating(); return tasks == nullptr || tasks->getNumRows() == 0; }, 30000));

    // Whatever arrives late (library sync, registrations, pictures) has had its time.
    kvtest::pumpFor (1500);
    EXPECT_TRUE (alerts.shown.isEmpty()) << alerts.shown.joinIntoString ("\n");
    EXPECT_TRUE (failedTasks.seen.isEmpty()) << failedTasks.seen.joinIntoString ("\n");

    app.reset();
    const auto log = local.stop();
    EXPECT_FALSE (log.contains ("no answer for")) << log;
}

} // namespace FirstSessionTestFile
