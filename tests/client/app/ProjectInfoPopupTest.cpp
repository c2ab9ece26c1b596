// The popup about a conversation's project: owner, dates and members with their chat buttons,
// its grid, painting that follows the project service, and the hook that opens it.

#include "client/app/KVViewHooks.h"
#include "client/app/projectinfo/KVProjectInfoPopupContentComponent.h"
#include "client/model/UserInfoManager.h"
#include "client/model/records/KVUser.h"
#include "client/projects/ProjectSession.h"
#include "client/ui/chat/KVChatHooks.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/kit/KVPopupDialog.h"
#include "support/Screenshots.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ProjectInfoPopupTestFile
{

namespace
{
    // Common ground for the popup tests: users 5 and 6 are loaded, project 7 has an owner, dates
    // and three contributors, and project 8 has user_id 0, no dates and no contributors. SetUp
    // finishes all loading first, so a popup built in a test finds users and projects already
    // there.
    struct ProjectInfoPopup : public ::testing::Test
    {
        // Noon local time keeps the calendar day steady when the popup formats it as a local date.
        // juce::Time counts months from 0, hence month - 1: (2016, 3, 5) passes month 2, which is
        // March, and shows as 05/03/2016.
        static juce::int64 localSeconds (int year, int month, int day)
        {
            return juce::Time (year, month - 1, day, 12, 0, 0, 0, true).toMilliseconds() / 1000;
        }

        void SetUp() override
        {
            for (long long id : { 5, 6 })
            {
                s.client.users.addUser (id, FakeUsers::userJson (id, "user" + std::to_string (id), "First" + std::to_string (id)));
                UserInfoManager::getInstance()->AccessUserById (id);
            }
            // The first AccessUserById may return before the user's data has arrived, so both ids
            // are awaited here. Without this the owner and member names could still be blank when
            // a popup reads them.
            ASSERT_TRUE (kvtest::pumpUntil ([]
            {
                return UserInfoManager::getInstance()->AccessUserById (5)->GetId() == 5
                    && UserInfoManager::getInstance()->AccessUserById (6)->GetId() == 6;
            }));

            const auto created = std::to_string (localSeconds (2016, 3, 5));
            const auto changed = std::to_string (localSeconds (2017, 11, 23));
            loadProjects (R"([{"id": 7, "title": "Night Drive", "user_id": 5, "type": 2, "date_created": )" + created
                          + R"(, "date_mod": )" + changed + R"(, "branches": []},
                              {"id": 8, "title": "Orphan", "user_id": 0, "type": 2, "branches": []}])");
            // Contributors can be set after the project list has loaded because they are requested
            // per project, when a popup is built for it.
            s.projects.setContributors (7, R"([{"id": 5, "type": "owner"}, {"id": 1, "type": "editor"}, {"id": 6, "type": "viewer"}])");
            s.projects.setContributors (8, "[]");
        }

        // Replaces the service's whole project list and waits until the client has taken it over.
        // The broadcasts heard so far are cleared before the update is requested; otherwise a
        // ProjectUpdateFinished from an earlier load would end the wait at once. A failed wait
        // leaves only this helper, not the function that called it.
        void loadProjects (const std::string& json)
        {
            s.projects.setProjectList (json);
            s.broadcasts.heard.clear();
            kvtest::ProjectSession::service()->updateProjectsInfo();
            ASSERT_TRUE (s.waitFor ("ProjectUpdateFinished"));
        }

        // Searches direct children only. A missing label yields a text with its id instead of a
        // null access, so the failed comparison names the label.
        static juce::String text (juce::Component& content, const juce::String& id)
        {
            auto* label = dynamic_cast<juce::Label*> (content.findChildWithID (id));
            return label != nullptr ? label->getText() : juce::String ("<missing " + id + ">");
        }

        // Keeps the user pointers it is handed without owning them.
        struct RecordingOpener : public OpenChatInteface
        {
            void openChat (KVUser* user) override { opened.push_back (user); }
            std::vector<KVUser*> opened;
        };

        kvtest::ProjectSession s;
    };
}

TEST_F (ProjectInfoPopup, ShowsOwnerDatesAndMembersInItsGrid)
{
    KVProjectInfoPopupContentComponent content (7, nullptr);
    content.setSize (240, 270);

    EXPECT_EQ (text (content, "ownerLabelLabel"), "Owner: ");
    EXPECT_EQ (text (content, "ownerLabel"), "user5");
    EXPECT_EQ (text (content, "createDateLabel"), "05/03/2016");
    EXPECT_EQ (text (content, "modifyDateLabel"), "23/11/2017");
    EXPECT_EQ (text (content, "memberDateLabel"), "Members");

    // At 240 by 270 the two columns take 96 + 144 = 240, and the rows are 30 high. Four rows end
    // at y = 120, where the list starts and fills the remaining 150.
    struct Box { const char* id; juce::Rectangle<int> bounds; };
    const Box boxes[] {
        { "ownerLabelLabel",      { 0, 0, 96, 30 } },
        { "ownerLabel",           { 96, 0, 144, 30 } },
        { "createDateLabelLabel", { 0, 30, 96, 30 } },
        { "createDateLabel",      { 96, 30, 144, 30 } },
        { "modifyDateLabelLabel", { 0, 60, 96, 30 } },
        { "modifyDateLabel",      { 96, 60, 144, 30 } },
        { "memberDateLabel",      { 0, 90, 240, 30 } },
    };
    for (const auto& box : boxes)
        EXPECT_EQ (content.findChildWithID (box.id)->getBounds(), box.bounds) << box.id;

    auto* list = content.getContributorsList();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getName(), "contributorsListBox");
    EXPECT_EQ (list->getBounds(), juce::Rectangle<int> (0, 120, 240, 150));
    EXPECT_EQ (list->getRowHeight(), 32);
    ASSERT_EQ (list->getNumRows(), 3);
    // One request in all: neither the loading in SetUp nor reading the list adds another.
    EXPECT_EQ (s.client.service.requestsTo ("GET", "/api/projects/7/contributors").size(), 1u);

    // Every member but the logged-in user (id 1) has a chat button at the row's right.
    const juce::int64 ids[] { 5, 1, 6 };
    for (int row = 0; row < 3; ++row)
    {
        auto* component = dynamic_cast<KVProjectsContributorsListBoxComponent*> (list->getComponentForRowNumber (row));
        ASSERT_NE (component, nullptr) << row;
        EXPECT_EQ (component->getUser()->GetId(), ids[row]);
        EXPECT_EQ (component->getChatButton().isVisible(), ids[row] != 1) << row;
        // The 16-pixel button starts 21 from the right edge, leaving 5 free, and 8 + 16 + 8 fills
        // the row height of 32.
        EXPECT_EQ (component->getChatButton().getBounds(), juce::Rectangle<int> (component->getWidth() - 21, 8, 16, 16));
    }

    content.addToDesktop (0);
    content.setVisible (true);
    kvtest::writeScreenshot (content, "project-info-popup");
}

TEST_F (ProjectInfoPopup, WithoutOwnerOrMembersOrProjectItSaysSo)
{
    {
        KVProjectInfoPopupContentComponent orphan (8, nullptr);
        EXPECT_EQ (text (orphan, "ownerLabel"), "No owner");
        EXPECT_EQ (orphan.getContributorsList()->getNumRows(), 0);
    }
    {
        // Computed the same way as the label's text rather than written out, since the result for
        // year 0, month 0, day 0 is up to JUCE and the platform.
        const auto zero = juce::Time (0, 0, 0, 0, 0, 0, 0, true).formatted ("%d/%m/%Y");
        KVProjectInfoPopupContentComponent unknown (404, nullptr);
        EXPECT_EQ (text (unknown, "ownerLabel"), "No owner");
        EXPECT_EQ (text (unknown, "createDateLabel"), zero);
        EXPECT_EQ (text (unknown, "modifyDateLabel"), zero);
        EXPECT_EQ (unknown.getContributorsList()->getNumRows(), 0);
        // A project the client does not know causes no contributor request.
        EXPECT_TRUE (s.client.service.requestsTo ("GET", "/api/projects/404/contributors").empty());
    }
}

TEST_F (ProjectInfoPopup, PaintsItsBackgroundOnlyWhileTheServiceKnowsTheProject)
{
    KVProjectInfoPopupContentComponent content (7, nullptr);
    content.setSize (240, 270);

    // Each call takes a new snapshot and so paints again with the service's present state. Where
    // nothing is painted the pixel stays transparent, with alpha 0.
    const auto pixel = [&] (int x, int y)
    {
        return content.createComponentSnapshot (content.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
    };

    // The separator under the owner row, and white beside the labels' texts.
    EXPECT_EQ (pixel (2, 30), juce::Colour (170, 170, 170));
    EXPECT_EQ (pixel (100, 2), juce::Colours::white);

    // Project 7 is missing from the new list while its popup is still open.
    loadProjects (R"([{"id": 8, "title": "Orphan", "user_id": 0, "type": 2, "branches": []}])");
    EXPECT_EQ (pixel (2, 30).getAlpha(), 0);
    EXPECT_EQ (pixel (100, 2).getAlpha(), 0);
    // The texts and the list stay as they were made.
    EXPECT_EQ (text (content, "ownerLabel"), "user5");
    EXPECT_EQ (content.getContributorsList()->getNumRows(), 3);
}

TEST_F (ProjectInfoPopup, AMembersChatButtonAsksTheOpenerForThatMember)
{
    // Declared before the list, which holds a pointer to it, so it is destroyed after the list.
    RecordingOpener opener;
    KVProjectsContributorsListBox::Contributors members {
        { UserInfoManager::getInstance()->AccessUserById (6), "viewer" },
        { UserInfoManager::getInstance()->AccessUserById (5), "owner" },
    };
    // The list reads this same vector, as the swap further down relies on, so members must outlive
    // it.
    KVProjectsContributorsListBox list (members, &opener);
    list.setSize (240, 150);
    list.setVisible (true);
    list.updateContent();

    auto* row = dynamic_cast<KVProjectsContributorsListBoxComponent*> (list.getComponentForRowNumber (1));
    ASSERT_NE (row, nullptr);
    row->getChatButton().triggerClick();
    // triggerClick delivers the click later through the message loop, so the result has to be
    // pumped for.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! opener.opened.empty(); }));
    ASSERT_EQ (opener.opened.size(), 1u);
    EXPECT_EQ (opener.opened[0]->GetId(), 5);

    // A row that stays with its user keeps its component; another user gets a new one, and a
    // row beyond the list gets none.
    list.updateContent();
    EXPECT_EQ (list.getComponentForRowNumber (1), row);
    // Row 1 changes from user 5 to user 6. The old row pointer must not be used after the update,
    // as its component may be gone.
    std::swap (members[0], members[1]);
    list.updateContent();
    auto* replaced = dynamic_cast<KVProjectsContributorsListBoxComponent*> (list.getComponentForRowNumber (1));
    ASSERT_NE (replaced, nullptr);
    EXPECT_EQ (replaced->getUser()->GetId(), 6);
    // Row 5 lies beyond the two members. JUCE hands refreshComponentForRow the ownership of the
    // existing component, so the list disposes of the new one and the test must not delete it.
    EXPECT_EQ (list.refreshComponentForRow (5, false, new KVProjectsContributorsListBoxComponent (members[0].first, &list)), nullptr);
}

TEST_F (ProjectInfoPopup, TheApplicationsHookOpensItInAWhiteCallOutForKnownProjectsOnly)
{
    KVViewHooks::install();
    {
        // The inner scope destroys the view before the hooks are removed.
        KVChatTabWorkspaceView view;
        view.setSize (600, 400);
        view.addToDesktop (0);
        view.setVisible (true);

        EXPECT_EQ (KVChatHooks::openProjectPopup (404, view, { 10, 10, 50, 20 }), nullptr);

        auto* popup = dynamic_cast<KVPopupDialog*> (KVChatHooks::openProjectPopup (7, view, { 10, 10, 50, 20 }));
        ASSERT_NE (popup, nullptr);
        EXPECT_EQ (popup->findColour (KVPopupDialog::backgroundColourId), juce::Colours::white);
        // Turns null once the popup is deleted, which is how the test sees that dismissing it
        // really ends it.
        juce::Component::SafePointer<juce::Component> shown (popup);
        auto* content = popup->getChildComponent (0);
        ASSERT_NE (dynamic_cast<KVProjectInfoPopupContentComponent*> (content), nullptr);
        EXPECT_EQ (content->getWidth(), 240);
        EXPECT_EQ (content->getHeight(), 270);

        popup->dismiss();
        // The popup goes away through the message loop, so this waits for it while the view it was
        // opened over still exists.
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return shown == nullptr; }));
    }
    // The hooks are shared by the whole process, so they are taken out again for the tests that
    // follow.
    KVViewHooks::remove();
    KVChatHooks::reset();
}

} // namespace ProjectInfoPopupTestFile
