#include "ProjectViewsFixture.h"

#include "client/net/Web.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "client/ui/projects/wizards/KVNSPAddRecipientsDialog.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace RowCommandsUnderAReloadTestFile
{

// A row command waits for the user (a menu, the pull dialog, the folder chooser, a question,
// the recipient picker) while a notice rebuilds the project list: the row the command began
// on is deleted meanwhile. The command then acts on the project it began with when that
// project is still listed, and does nothing when it went.

namespace
{
    /** The fixture's projects with Night Drive moved to the end, or left out. */
    std::string projectsWithNightDrive (bool listed)
    {
        const auto all = juce::JSON::parse (kvtest::projectListJson());
        juce::Array<juce::var> kept;
        juce::var night;
        for (const auto& project : *all.getArray())
        {
            if ((int) project["id"] == 7)
                night = project;
            else
                kept.add (project);
        }
        if (listed)
            kept.add (night);
        return juce::JSON::toString (juce::var (kept)).toStdString();
    }

    struct AlertsWhileOpen : public KVAlertPresenter
    {
        explicit AlertsWhileOpen (KVAlertPresenter& recorded) : inner (recorded) {}

        void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text) override
        {
            inner.showMessage (icon, title, text);
        }

        int ask (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& text,
                 const juce::StringArray& buttons) override
        {
            if (whileOpen)
                whileOpen();
            return inner.ask (icon, title, text, buttons);
        }

        KVAlertPresenter& inner;
        std::function<void()> whileOpen;
    };

    struct UnderAReload;

    struct Command
    {
        const char* name;
        std::function<void (UnderAReload&)> run;
        std::function<void (UnderAReload&, bool nightDriveListed)> check;
    };

    void PrintTo (const Command& command, std::ostream* out) { *out << command.name; }

    struct UnderAReload : public kvtest::ProjectViews,
                          public ::testing::WithParamInterface<std::tuple<Command, bool>>
    {
        void SetUp() override
        {
            ASSERT_NO_FATAL_FAILURE (loadProjects());
            list = std::make_unique<KVProjectList> (0);
            list->setSize (700, 900);
            list->addToDesktop (0);
            list->setVisible (true);
            list->ReloadProjects();
            // The list's own first fetch: the tree is built when the service has the list, and
            // the fetch is over when its thread has told the list so.
            ASSERT_TRUE (kvtest::pumpUntil ([this] { return nightRow() != nullptr && ! list->isUpdating(); }, newsWaitMs))
                << "the list's first fetch did not end with Night Drive listed";

            kvtest::pumpFor (50);

            // Night Drive and its master branch open, as the user opened them.
            ASSERT_NO_FATAL_FAILURE (openNightDrive());

            KVProjectViewHooks::setMenuRunner ([this] (const juce::PopupMenu&) { whileOpen(); return menuAnswer; });
            KVProjectViewHooks::setDialogRunner ([this] (GenericProject& revision, bool push)
            {
                whileOpen();
                dialogs.add (juce::String (revision.getID()) + (push ? "|push" : "|pull"));
            });
            KVProjectViewHooks::setFolderChooser ([this] (const juce::String&) { whileOpen(); return s.folder ("Stems"); });
            KVNSPAddRecipientsDialog::setPicker ([this] (const std::vector<KVUser*>& candidates) -> std::optional<std::vector<KVUser*>>
            {
                whileOpen();
                for (auto* user : candidates)
                    if (user->GetId() == 6)
                        return std::vector<KVUser*> { user };
                return std::vector<KVUser*>();
            });
            alerts.whileOpen = [this] { whileOpen(); };
            KVAlertPresenter::install (&alerts);
        }

        ~UnderAReload() override
        {
            KVAlertPresenter::install (&s.alerts);
            KVNSPAddRecipientsDialog::setPicker (nullptr);
            list.reset();
        }

        /** The desktop's modal loop: the message loop runs while the menu, dialog or question
            is open, and a timer delivers the refreshed project list meanwhile. */
        void whileOpen()
        {
            auto* before = list->getTreeView().getRootItem();
            bool delivered = false;

            struct Notice : public juce::Timer
            {
                std::function<void()> deliver;
                void timerCallback() override { stopTimer(); deliver(); }
            } notice;

            const auto json = projectsWithNightDrive (std::get<1> (GetParam()));
            notice.deliver = [this, json, &delivered]
            {
                s.projects.setProjectList (json);
                kvtest::ProjectSession::service()->updateProjectsInfo();
                delivered = true;
            };
            notice.startTimer (10);

            // A wait that ends without the rebuild fails the test, which then ends (the command
            // under way goes on with whatever the user's answer is).
            ASSERT_TRUE (kvtest::pumpUntil ([&] { return delivered && list->getTreeView().getRootItem() != before; }, newsWaitMs))
                << (delivered ? "the refreshed list did not rebuild the tree" : "the refreshed list was not delivered");

            // The rebuilt rows are shown again before the user's answer comes.
            if (std::get<1> (GetParam()))
                ASSERT_NO_FATAL_FAILURE (openNightDrive());
        }

        /** Opens Night Drive's row and its master branch's, and waits until both rows are shown. */
        void openNightDrive()
        {
            auto* night = nightRow();
            ASSERT_NE (night, nullptr);
            night->setOpen (true);
            auto* master = child (*night, "master");
            ASSERT_NE (master, nullptr);
            master->setOpen (true);
            ASSERT_TRUE (kvtest::pumpUntil ([this] { return rowComponent (revisionRow()) != nullptr && rowComponent (nightRow()) != nullptr; },
                                            newsWaitMs));
        }

        ProjectTreeViewItem* nightRow() { return child (*list->getTreeView().getRootItem(), "Night Drive"); }

        ProjectTreeViewItem* revisionRow()
        {
            auto* night = nightRow();
            auto* branch = night != nullptr ? child (*night, "master") : nullptr;
            return branch != nullptr ? child (*branch, "r703") : nullptr;
        }

        static ProjectTreeViewItem::ProjectItemComponent* rowComponent (ProjectTreeViewItem* row)
        {
            return row != nullptr ? row->getItemComponent() : nullptr;
        }

        size_t requests (const char* method, const char* path) const
        {
            return s.client.service.requestsTo (method, path).size();
        }

        AlertsWhileOpen alerts { s.alerts };
        std::unique_ptr<KVProjectList> list;
    };

    const juce::String pullFolder()
    {
        return ProjectManager::getInstance()->getDefaultPullDirectory().getChildFile ("Night Drive/master/Live").getFullPathName();
    }

    const Command commands[] = {
        { "RevisionMenuPull",
          [] (UnderAReload& t) { t.menuAnswer = 2; t.rowComponent (t.revisionRow())->showMenu(); },
          [] (UnderAReload& t, bool listed)
          {
              EXPECT_EQ (t.pulls, listed ? juce::StringArray ("703|" + pullFolder() + "|tracked|files") : juce::StringArray());
          } },
        { "ProjectMenuOpenInWeb",
          [] (UnderAReload& t) { t.menuAnswer = 4; t.rowComponent (t.nightRow())->showMenu(); },
          [] (UnderAReload& t, bool listed)
          {
              ASSERT_EQ (t.s.opened.size(), listed ? 1 : 0);
              if (listed)
                  EXPECT_EQ (t.s.opened[0], juce::String (URL_GENERAL()) + "/jobs/view/" + IProjectManager::cryptProjectId (7));
          } },
        { "PullDialog",
          [] (UnderAReload& t) { t.rowComponent (t.revisionRow())->pushPull(); },
          [] (UnderAReload& t, bool)
          {
              EXPECT_EQ (t.dialogs, juce::StringArray ("703|pull"));
              if (auto* shown = t.rowComponent (t.revisionRow()))
                  EXPECT_EQ (shown->getActionCaption(), "Pull");
          } },
        { "PullStemsFolderChooser",
          [] (UnderAReload& t) { t.rowComponent (t.revisionRow())->pullStems(); },
          [] (UnderAReload& t, bool listed)
          {
              EXPECT_EQ (t.pulls, listed ? juce::StringArray ("703|" + t.s.folder ("Stems").getFullPathName() + "|-|stems")
                                         : juce::StringArray());
          } },
        { "DeleteProjectQuestion",
          [] (UnderAReload& t) { t.s.alerts.answer (0); t.nightRow()->deleteProject(); },
          [] (UnderAReload& t, bool listed)
          {
              if (listed)
                  EXPECT_TRUE (kvtest::pumpUntil ([&t] { return t.requests ("DELETE", "/api/projects/7") == 1; }, 10000));
              kvtest::pumpFor (100);
              EXPECT_EQ (t.requests ("DELETE", "/api/projects/7"), listed ? 1u : 0u);
              EXPECT_EQ (t.s.client.service.requestsTo ("DELETE", R"(/api/projects/8)").size()
                             + t.requests ("DELETE", "/api/projects/9") + t.requests ("DELETE", "/api/projects/10")
                             + t.requests ("DELETE", "/api/projects/11"),
                         0u);
          } },
        { "PullRequestRecipientPicker",
          [] (UnderAReload& t)
          {
              t.s.projects.setContributors (7, R"([{"id": 1, "type": "master"}, {"id": 6, "type": "viewer"}])");
              t.revisionRow()->sendPullRequest();
          },
          [] (UnderAReload& t, bool listed)
          {
              EXPECT_EQ (t.requests ("POST", "/api/projects/7/branches/70/pull-request"), listed ? 1u : 0u);
          } },
    };
}

TEST_P (UnderAReload, TheCommandActsOnItsOwnProjectOrNotAtAll)
{
    const auto& [command, listed] = GetParam();
    ASSERT_NE (rowComponent (revisionRow()), nullptr);
    ASSERT_NE (rowComponent (nightRow()), nullptr);

    // The reload's waits run inside the command (in its menu, dialog or question): one that
    // failed ends the test here.
    ASSERT_NO_FATAL_FAILURE (command.run (*this));
    command.check (*this, listed);
}

INSTANTIATE_TEST_SUITE_P (EachModalStep, UnderAReload, ::testing::Combine (::testing::ValuesIn (commands), ::testing::Bool()),
                          [] (const ::testing::TestParamInfo<std::tuple<Command, bool>>& info)
                          {
                              return std::string (std::get<0> (info.param).name)
                                   + (std::get<1> (info.param) ? "_ProjectStillListed" : "_ProjectGone");
                          });

} // namespace RowCommandsUnderAReloadTestFile
