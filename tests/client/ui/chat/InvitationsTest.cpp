/*
 * Checks the invitations tab, the dialog that sends invitations and the notifications tab against
 * a fake service. Projects are loaded first, since without them the tab does not ask for
 * invitations; a poller then fetches the list, the view sorts it into received and sent rows, and
 * the count of unanswered ones goes to the panel that holds the tab. The dialog tests replace the
 * contact picker and follow one invitation from form to reply. Polling and sending run off the
 * message thread, so results are awaited by pumping, while direct button calls are often checked
 * at once.
 */
#include "client/ui/chat/ChatViewSession.h"

#include "client/app/tabs/KVLaunchWindowTabbedPanelInterface.h"
#include "client/model/UtilsManager.h"
#include "client/model/records/KVInvite.h"
#include "client/ui/chat/KVInvitesTab.h"
#include "client/ui/chat/KVNotificationsTab.h"
#include "client/ui/chat/invites/KVInviteSendDialog.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace InvitationsTestFile
{

using kvtest::ChatViewSession;
using kvtest::pumpFor;
using kvtest::pumpUntil;

namespace
{
    // Stands in for the window around the tab. Only badge updates are recorded; the other calls do
    // nothing or return a fixed answer.
    struct RecordingPanel : public KVLaunchWindowTabbedPanelInterface
    {
        bool setActiveTab (long, long, bool) override { return true; }
        void setNumEventsForTab (long layer, long index, unsigned long count) override { badges.push_back ({ layer, index, count }); }
        juce::Component* getPlayerComponent() override { return nullptr; }
        void SetProgressBarBounds() override {}
        void linkWorkspace (unsigned long long) override {}
        bool linkProject (unsigned long long) override { return false; }
        void linkInvitation (unsigned long long) override {}

        struct Badge { long layer, index; unsigned long count; };
        // Kept in order of arrival, so back() is the badge now showing. It needs at least one
        // entry, which a test must make sure of first.
        std::vector<Badge> badges;
    };

    // Builds one invitation as the service would send it. The default project 3 is the user's own
    // project in withProjects, so invitations belong to a known project unless a test says
    // otherwise.
    std::string invitation (int id, int from, int to, int status, int project = 3)
    {
        return "{\"id\": " + std::to_string (id) + ", \"job_id\": " + std::to_string (project) + ", \"from_user\": "
             + std::to_string (from) + ", \"to_user\": " + std::to_string (to) + ", \"status\": " + std::to_string (status)
             + ", \"message\": \"hi\", \"name\": \"Song\", \"created\": \"1425549600\"}";
    }

    struct Invitations : public ChatViewSession
    {
        void SetUp() override
        {
            ChatViewSession::SetUp();
            // This setting is static and outlives the test, which is why the destructor puts a
            // value back for the tests that follow.
            ProjectManager::setProjectListWaitMs (0);
        }

        ~Invitations() override
        {
            ProjectManager::setProjectListWaitMs (30000);
        }

        /** The user's projects: 3 (own) and 4 (someone else's). */
        void withProjects()
        {
            projects.setProjectList (R"([{"id": 3, "title": "Band", "name": "Band", "user_id": 1, "branches": []},
                                         {"id": 4, "title": "Other", "name": "Other", "user_id": 2, "branches": []}])");
            ProjectManager::getInstance()->updateProjectsInfo();
            // Waits for both projects, because a tab or dialog built earlier would start from an
            // empty project list.
            ASSERT_TRUE (pumpUntil ([] { return ProjectManager::getInstance()->accessProjectList().size() == 2; }));
        }

        std::unique_ptr<KVInvitesTab> makeTab()
        {
            auto tab = std::make_unique<KVInvitesTab>();
            tab->setTabbedPanelInterface (&panel);
            tab->setLayer (0);
            // An index other than 0, so that a badge sent for the wrong tab can be told apart.
            tab->setIndex (4);
            tab->setSize (800, 600);
            tab->addToDesktop (0);
            tab->setVisible (true);
            return tab;
        }

        // The tab keeps using this panel through the pointer it was given. As a member of the
        // fixture the panel outlives the tabs, which are local to each test.
        RecordingPanel panel;
    };

    // Keeps the row order, so comparing the result checks the order of the list as well as its
    // content.
    std::vector<int> idsOf (const ListBoxAndModelInterface& list)
    {
        std::vector<int> ids;
        for (const auto& invite : list.getRows())
            ids.push_back (invite->GetID());
        return ids;
    }
}

TEST_F (Invitations, NoProjectsNoFetch)
{
    ProjectManager::getInstance();
    auto tab = makeTab();
    // A request that must not happen cannot be waited for, so the poller simply gets 200 ms in
    // which it could have made one.
    pumpFor (200);
    EXPECT_EQ (requestsTo ("GET", "/api/invitations"), 0);
}

TEST_F (Invitations, ListsShowTheirStatusesAndTheBadgeCountsUnansweredReceived)
{
    // Sent by the user (1): statuses 0, 1, 2, 3, 4, 5, -1; received: 0, 1, 0.
    members.setInvitationsReply ("[" + invitation (1, 1, 2, 0) + "," + invitation (2, 1, 2, 1) + "," + invitation (3, 1, 2, 2) + ","
                                 + invitation (4, 1, 2, 3) + "," + invitation (5, 1, 2, 4) + "," + invitation (6, 1, 2, 5) + ","
                                 + invitation (7, 1, 2, -1) + "," + invitation (8, 2, 1, 0) + "," + invitation (9, 3, 1, 1) + ","
                                 + invitation (10, 3, 1, 0) + "]");
    withProjects();
    auto tab = makeTab();
    auto& view = tab->getListView();

    // Ten records arriving is not enough: the lists are filled by the view, so the test also waits
    // until the received list shows.
    ASSERT_TRUE (pumpUntil ([&] { return view.getInvitations().size() == 10 && view.getReceivedList().isVisible(); }));
    // Of the received 8, 9 and 10, number 9 has status 1 and is left out. The two that remain have
    // status 0, hence the badge of 2.
    EXPECT_EQ (idsOf (view.getReceivedList()), (std::vector<int> { 8, 10 }));
    ASSERT_FALSE (panel.badges.empty());
    EXPECT_EQ (panel.badges.back().count, 2u);
    EXPECT_EQ (panel.badges.back().index, 4);

    view.buttonClicked (&view.getHeaderBar().getSentButton());
    EXPECT_TRUE (view.getSentList().isVisible());
    EXPECT_FALSE (view.getReceivedList().isVisible());
    // Numbers 4 and 6 are missing because their statuses are 3 and 5; the other statuses stay in
    // the list, -1 included.
    EXPECT_EQ (idsOf (view.getSentList()), (std::vector<int> { 1, 2, 3, 5, 7 }));
    EXPECT_EQ (panel.badges.back().count, 2u);   // whichever list shows

    // The same rule asked directly. Status -7 appears in no reply above and shows that an
    // unfamiliar number is still listed as sent.
    struct Case { int status; bool sent; };
    for (const auto& c : { Case { 0, true }, Case { 1, true }, Case { 2, true }, Case { 3, false }, Case { 4, true },
                           Case { 5, false }, Case { -7, true } })
        EXPECT_EQ (KVITSentReceivedView::shownAsSent (c.status), c.sent) << c.status;

    EXPECT_EQ (view.getSentList().getRowHeight(), 82);
    EXPECT_FALSE (view.getEmptyView().isVisible());
    kvtest::writeScreenshot (view, "InvitationsSentList");
    view.buttonClicked (&view.getHeaderBar().getReceivedButton());
    kvtest::writeScreenshot (view, "InvitationsReceivedList");

    // A later change of the server's list reaches the view; an unchanged one sends nothing.
    members.setInvitationsReply ("[" + invitation (8, 2, 1, 0) + "]");
    // Nothing is clicked here: the poller has to notice the new reply on its own and pass it on to
    // both the view and the badge.
    ASSERT_TRUE (pumpUntil ([&] { return view.getInvitations().size() == 1; }));
    EXPECT_EQ (panel.badges.back().count, 1u);

    view.linkInvitation (12345);   // unknown: nothing changes
    EXPECT_TRUE (view.getReceivedList().isVisible());
}

TEST_F (Invitations, TheListsHoldTheServicesRecordsNotCopiesThatChange)
{
    members.setInvitationsReply ("[" + invitation (8, 2, 1, 0) + "]");
    withProjects();
    auto tab = makeTab();
    auto& view = tab->getListView();
    ASSERT_TRUE (pumpUntil ([&] { return idsOf (view.getReceivedList()) == std::vector<int> { 8 }; }));

    // The service drops the record; the list's shared copy stays valid until the next refresh.
    auto held = view.getReceivedList().getRows()[0];
    ProjectManager::getInstance()->removeInvite (held);
    EXPECT_EQ (held->GetID(), 8);
    // This message makes the view rebuild its rows from the service's current records. Until then
    // the list may go on holding the removed one.
    view.actionListenerCallback ("INVITES_UPDATE_VIEW");
    EXPECT_TRUE (view.getReceivedList().getRows().empty());
    EXPECT_TRUE (view.getEmptyView().isVisible());
}

TEST_F (Invitations, ATabBuiltOutOfSightOpensOnReceivedWithoutHoldingAButtonDown)
{
    // Never on the desktop: a click's flash would not be painted, and the button would stay
    // pressed with its timer running for as long as the view lives.
    auto tab = std::make_unique<KVInvitesTab>();
    tab->setTabbedPanelInterface (&panel);
    tab->setSize (800, 600);
    auto& header = tab->getListView().getHeaderBar();

    // The switch to the received list comes through the message loop, so it is not yet visible
    // right after construction.
    ASSERT_TRUE (pumpUntil ([&] { return header.getReceivedButton().getToggleState(); }));
    EXPECT_FALSE (header.getSentButton().getToggleState());
    EXPECT_TRUE (tab->getListView().getReceivedList().isVisible());
    // Gives a button flash time to run out, so a button that is still down afterwards is really
    // stuck.
    pumpFor (150);
    for (auto* button : { &header.getSentButton(), &header.getReceivedButton() })
        EXPECT_FALSE (button->isDown()) << button->getName();
}

TEST_F (Invitations, ThePollerEndsWithoutForceWhenTheViewGoes)
{
    members.setInvitationsReply ("[]");
    withProjects();
    // The slow reply keeps a request under way at the moment the tab is destroyed, which is the
    // case this test is about.
    session.service.on ("GET", "/api/invitations", FakeReply::json ("[]").after (600));

    auto tab = makeTab();
    ASSERT_TRUE (pumpUntil ([&] { return requestsTo ("GET", "/api/invitations") >= 1; }));
    const auto threads = KVChatWorkers::getInstance().getNumThreads();
    // Without this check the zero awaited below could also mean that no poller ever started.
    EXPECT_GE (threads, 1);

    tab.reset();   // asks the poller to stop; its request still runs
    EXPECT_TRUE (pumpUntil ([] { return KVChatWorkers::getInstance().getNumThreads() == 0; }));
}

TEST_F (Invitations, EmptyListsOfferTheSendDialog)
{
    int opened = 0;
    // The hook is shared by all views and this lambda refers to a local counter, so the test must
    // put the real dialog back before it returns.
    KVITSentReceivedView::runSendDialog = [&] { ++opened; return 0; };
    auto tab = makeTab();
    auto& view = tab->getListView();
    pumpFor (50);

    EXPECT_TRUE (view.getEmptyView().isVisible());
    EXPECT_EQ (view.getEmptyView().getText(), "No invites to show, start by inviting your \n friends to your projects");
    // The button in the empty view and the compose button in the header are two ways to the same
    // dialog, hence a count of 2.
    view.getEmptyView().buttonClicked (&view.getEmptyView().getButton());
    view.buttonClicked (&view.getHeaderBar().getComposeButton());
    EXPECT_EQ (opened, 2);
    EXPECT_EQ (view.getHeaderBar().getHeight(), 33);
    // The list starts one pixel below the header: 33 high, so 34.
    EXPECT_EQ (view.getSentList().getY(), 34);

    KVITSentReceivedView::runSendDialog = [] { KVInviteSendDialog dialog; return dialog.runModalLoop(); };
}

//==============================================================================
namespace
{
    // Adds what the dialog needs to the invitations fixture: loaded projects and a contact picker
    // the test controls, with Bob (user 2) picked from the start.
    struct SendDialog : public Invitations
    {
        void SetUp() override
        {
            Invitations::SetUp();
            chosen = { user (2, "bob", "Bob", "Brown") };
            KVChatHooks::setContactPickerFactory ([this] (int, const juce::String&)
            {
                KVChatHooks::ContactPicker picker;
                picker.component = std::make_unique<juce::Component>();
                picker.chosen = [this] { return chosen; };
                // Keeps the form's callback so that a test can announce a changed selection
                // itself. It is empty until a dialog has been built.
                picker.onChange = [this] (std::function<void()> f) { changed = std::move (f); };
                return picker;
            });
            withProjects();
        }

        static void fill (KVInviteSendContentComponent& form)
        {
            // Synchronous notification runs the form's listeners before the call returns, so the
            // button's state can be checked without pumping. The item id is the project's own id,
            // 3.
            form.getProjects().setSelectedId (3, juce::sendNotificationSync);
            form.getRoles().setSelectedId (2, juce::sendNotificationSync);
        }

        // The picker reads this list whenever it is asked, but the form learns of an edit only
        // when changed() is called.
        std::vector<KVUser*> chosen;
        std::function<void()> changed;
    };
}

TEST_F (SendDialog, InviteNeedsAMessageAndOffersOnlyOwnProjects)
{
    KVInviteSendDialog dialog;
    auto& form = dialog.getForm();
    EXPECT_EQ (form.getWidth(), 614);
    EXPECT_EQ (form.getHeight(), 370);
    // Project 4 belongs to user 2 and is not offered, which leaves only "Band".
    ASSERT_EQ (form.getProjects().getNumItems(), 1);
    EXPECT_EQ (form.getProjects().getItemText (0), "Band");
    EXPECT_EQ (form.getMessage().getText(), "Hey, i'd like you to join my project");
    // A recipient and a message are there already; what still keeps the button disabled is the
    // missing project and role.
    EXPECT_FALSE (form.getInviteButton().isEnabled());

    fill (form);
    EXPECT_TRUE (form.getInviteButton().isEnabled());
    // The editor reports its new text through the message loop, so the button follows only after
    // pumping, unlike with the two combo boxes.
    form.getMessage().setText ("", true);
    EXPECT_TRUE (pumpUntil ([&] { return ! form.getInviteButton().isEnabled(); }));
    form.getMessage().setText ("Come", true);
    EXPECT_TRUE (pumpUntil ([&] { return form.getInviteButton().isEnabled(); }));
    chosen.clear();
    changed();
    EXPECT_FALSE (form.getInviteButton().isEnabled());

    dialog.setVisible (true);
    kvtest::writeScreenshot (dialog, "SendInviteDialog");
}

TEST_F (SendDialog, RolesTravelInLowerCaseAndTheDialogCloses)
{
    struct Case { int id; const char* role; };
    for (const auto& c : { Case { 1, "editor" }, Case { 2, "collaborator" }, Case { 3, "viewer" } })
    {
        KVInviteSendDialog dialog;
        auto& form = dialog.getForm();
        fill (form);
        // Replaces the role that fill() chose, so each round sends the one under test.
        form.getRoles().setSelectedId (c.id, juce::sendNotificationSync);
        form.buttonClicked (&form.getInviteButton());
        EXPECT_FALSE (form.getInviteButton().isEnabled());   // while the call runs off this thread
        // The dialog closes only once the reply is in, so the form sent can be read safely after
        // this wait.
        ASSERT_TRUE (pumpUntil ([&] { return dialog.wasClosed(); }));
        const auto forms = members.sentForms();
        ASSERT_FALSE (forms.empty());
        EXPECT_EQ (forms.back().find ("type")->second, c.role);
        // Invitations already sent make the next round warn instead: start clean.
        members.setInvitationsReply ("[]");
        ProjectManager::getInstance()->getInvites();
        for (auto& i : ProjectManager::getInstance()->accessInvites())
            ProjectManager::getInstance()->removeInvite (i);
    }
}

TEST_F (SendDialog, AlreadyInvitedUsersAreNamedAndNotInvitedAgain)
{
    EXPECT_EQ (KVInviteSendContentComponent::alreadyInvitedText ({ "Bob", "Cy" }),
               "Sorry, this users were already invited to project: Bob, Cy");
    EXPECT_EQ (KVInviteSendContentComponent::alreadyInvitedText ({ "Bob" }),
               "Sorry, this user was already invited to project: Bob");

    // From user 1 to user 2 for project 3: exactly the invitation the filled form would send
    // again. It is loaded before the dialog opens so that the form can find it.
    members.setInvitationsReply ("[" + invitation (20, 1, 2, 0) + "]");
    ProjectManager::getInstance()->getInvites();

    KVInviteSendDialog dialog;
    auto& form = dialog.getForm();
    fill (form);
    form.buttonClicked (&form.getInviteButton());
    // Checked without pumping, since with no call to wait for the dialog closes within the click.
    EXPECT_TRUE (dialog.wasClosed());   // nobody left to invite: no call
    EXPECT_TRUE (members.sentForms().empty());
    ASSERT_EQ (alerts.all().size(), 1);
    EXPECT_TRUE (alerts.all()[0].startsWith ("Warning|Sorry, this user was already invited to project: "));
}

TEST_F (SendDialog, AFailedCallSaysSoAndTheDialogStays)
{
    // A refusal is a reply that carries an error; the other case is a plain HTTP 500. Both must
    // end the same way for the user.
    struct Case { bool refusal; };
    for (const auto& c : { Case { true }, Case { false } })
    {
        if (c.refusal)
            members.setInviteError ("No such user");
        else
            session.service.on ("POST", R"(/api/projects/(\d+)/invitations)", FakeReply::withStatus (500));

        // Drops the previous round's alert, which would otherwise satisfy the check at the end of
        // this round.
        alerts.shown.clear();
        KVInviteSendDialog dialog;
        auto& form = dialog.getForm();
        fill (form);
        form.buttonClicked (&form.getInviteButton());
        ASSERT_TRUE (pumpUntil ([&] { return ! form.isSending(); }));
        // Pumps a little beyond the end of the call, so that a dialog closing late would still be
        // caught.
        pumpFor (20);
        EXPECT_FALSE (dialog.wasClosed());
        EXPECT_TRUE (form.getInviteButton().isEnabled());
        const auto shown = alerts.all();
        EXPECT_TRUE (std::any_of (shown.begin(), shown.end(), [] (const juce::String& a) { return a.startsWith ("Can't invite users|"); }))
            << shown.joinIntoString (" / ");
    }
}

//==============================================================================
TEST_F (ChatViewSession, NotificationsTabShowsItsPlaceholderAndMarksReadWhenLeft)
{
    int items = 0;
    KVChatHooks::setNotificationListFactory ([&] (juce::Component&)
    {
        KVChatHooks::NotificationList list;
        list.component = std::make_unique<juce::Component>();
        // Reads the variable at each call, so changing items below changes what the tab is told.
        list.numberOfItems = [&] { return items; };
        return list;
    });

    KVNotificationsTab tab;
    tab.setSize (600, 400);
    tab.addToDesktop (0);
    tab.setVisible (true);
    // The picture itself is not examined. Taking it paints the tab, and the empty view is checked
    // after that.
    auto image = tab.createComponentSnapshot (tab.getLocalBounds());
    EXPECT_TRUE (tab.getEmptyView().isVisible());
    EXPECT_EQ (tab.getEmptyView().getText(), "You have no notifications currently");
    EXPECT_FALSE (tab.getEmptyView().getButton().isVisible());

    items = 1;
    // Nothing announces the new item, so the tab is painted once more before the empty view is
    // checked again.
    image = tab.createComponentSnapshot (tab.getLocalBounds());
    EXPECT_FALSE (tab.getEmptyView().isVisible());

    // Starts from a fresh manager, so that a mark set afterwards can only come from leaving the
    // tab.
    UtilsManager::deleteInstance();
    auto* utils = UtilsManager::getInstance();
    ASSERT_FALSE (utils->isMarkingRead());
    tab.setVisible (false);   // leaving the tab
    EXPECT_TRUE (utils->isMarkingRead());

    // The old manager is already marking, so it is replaced; otherwise coming back could not be
    // told from leaving.
    UtilsManager::deleteInstance();
    tab.setVisible (true);    // coming back marks nothing
    EXPECT_FALSE (UtilsManager::getInstance()->isMarkingRead());
}

} // namespace InvitationsTestFile
