// The running client joins its views to the windows other parts own: the notifications tab
// gets the real notification list, a project row's count reaches the header, and nothing of
// the application is reached once it has gone.

#include "AppSession.h"

#include "client/app/KVLWMenuForMessagesComponent.h"
#include "client/app/KVLaunchWindow.h"
#include "client/app/contacts/KVContactsCollectionComponent.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/comm/KVNotificationsListComponent.h"
#include "client/ui/chat/KVChatHooks.h"
#include "client/ui/projects/KVProjectViewHooks.h"
#include "client/ui/projects/tree/KVSentReceivedRowComponent.h"
#include "client/ui/chat/invites/KVITListBoxes.h"
#include "client/model/records/KVInvite.h"

#include <thread>

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ViewHooksTestFile
{

namespace
{
    // Each test gets its own session, with the client started and signed in before the body runs.
    // The app pointer only borrows the application that the session owns, so after s.app.reset()
    // neither it nor header() may be used.
    struct ViewHooks : public ::testing::Test
    {
        void SetUp() override
        {
            // A skip in SetUp also keeps the test body from running, so no test meets the null app
            // pointer.
            if (! kvtest::AppSession::haveKeyring())
                GTEST_SKIP() << "no session bus: run under dbus-run-session with gnome-keyring";
            // The login has to be in the keyring before the start, because the client signs in
            // from it while starting.
            s.storeLogin (kvtest::AppSession::nick, kvtest::AppSession::password);
            app = &s.start();
            // A fatal failure here stops the test before its body, which lets header() dereference
            // the launch window unchecked.
            ASSERT_NE (app->launchWindow, nullptr);
            kvtest::pumpFor (30);
        }

        KVLaunchWindowHeaderBar& header() { return *app->launchWindow->getInterface()->getHeaderBar(); }

        kvtest::AppSession s;
        kvtest::TestApplication* app = nullptr;
    };
}

TEST_F (ViewHooks, TheNotificationsTabShowsTheRealList)
{
    juce::Component owner;
    auto list = KVChatHooks::makeNotificationList (owner);
    ASSERT_NE (list.component, nullptr);
    // The type is what counts: the last test makes the same call without an application and must
    // not get this class.
    EXPECT_NE (dynamic_cast<KVNotificationsListComponent*> (list.component.get()), nullptr);
    EXPECT_EQ (list.numberOfItems(), 0);
}

TEST_F (ViewHooks, TheProjectCountReachesTheHeaderFromAnyThread)
{
    // Reported on the test's own thread, the count is readable straight away, with no messages
    // pumped in between.
    KVProjectViewHooks::reportProjectCount (7);
    EXPECT_EQ (header().getProjectsComponent()->getNumProjects(), 7);

    // From another thread the count may arrive later, so the test pumps until it does. The value
    // differs from the 7 before it, so a stale count cannot pass. The join comes before any
    // pumping: a report that blocked until the message thread ran would hang here.
    std::thread worker ([] { KVProjectViewHooks::reportProjectCount (4); });
    worker.join();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return header().getProjectsComponent()->getNumProjects() == 4; }));
}

TEST_F (ViewHooks, AConversationViewSelectsItsRoomInTheSideMenuAndHidesIt)
{
    const KVConversation room (juce::JSON::parse (R"({"id":41,"type":"private"})"));
    KVChatHooks::showRoomInSideMenu (room);

    // Fetched without creating, so the menu must already exist and the test cannot pass on one it
    // made itself.
    auto* menu = KVLWMenuForMessagesComponent::getInstanceWithoutCreating();
    ASSERT_NE (menu, nullptr);
    ASSERT_EQ (menu->getRecents().size(), 1);
    EXPECT_EQ (menu->getSelectedButton(), menu->getRecents()[0]);

    KVChatHooks::hideSideMenu();
    EXPECT_EQ (menu->getSelectedButton(), nullptr);
}

TEST_F (ViewHooks, TheInvitationFormPicksFromTheUsersContacts)
{
    for (int mode : { 0, 1 })
    {
        SCOPED_TRACE (mode);
        auto picker = KVChatHooks::makeContactPicker (mode, "Contacts");
        ASSERT_NE (picker.component, nullptr);
        picker.component->setSize (300, 200);

        // Only direct children of the picker are searched; a collection nested deeper would not be
        // found.
        KVContactsCollectionComponent* collection = nullptr;
        for (auto* child : picker.component->getChildren())
            if (auto* c = dynamic_cast<KVContactsCollectionComponent*> (child))
                collection = c;
        ASSERT_NE (collection, nullptr);
        EXPECT_EQ ((int) collection->GetDisplayMode(), mode);
        EXPECT_EQ (collection->getCaption().getText(), "Contacts");
        EXPECT_TRUE (picker.chosen().empty());

        int changes = 0;
        // Registering the callback must not call it: the count stays 0 until a choice changes.
        picker.onChange ([&] { ++changes; });
        EXPECT_EQ (changes, 0);
    }
}

TEST_F (ViewHooks, InvitationListsShowTheProjectBrowsersRowsThatTakeAnAnsweredInvitationOut)
{
    auto json = juce::JSON::parse (R"({"id": 31, "job_id": 4, "from_user": 2, "to_user": 1, "status": 0, "name": "Song"})");
    auto invite = std::make_shared<KVInvite> (json);

    KVITReceivedListBox received;
    KVITSentListBox sent;
    // Both lists hold the same record, so any difference between their rows comes from the list. A
    // ListBox makes components only for rows in its visible area; without a size,
    // getComponentForRowNumber would return nullptr.
    for (auto* list : std::initializer_list<ListBoxAndModelInterface*> { &received, &sent })
    {
        list->setRows ({ invite });
        list->setSize (500, 300);
        list->setVisible (true);
        list->updateContent();
    }

    auto* row = dynamic_cast<KVSentReceivedRowComponent*> (received.getComponentForRowNumber (0));
    ASSERT_NE (row, nullptr);
    // This compares shared pointers, so the row must hold the very same record and not an equal
    // copy.
    EXPECT_EQ (row->getInviteRecord(), invite);
    juce::StringArray names;
    for (auto* b : row->getButtonsGroup().getButtons())
        names.add (b->getName());
    // The order matters too: the click below takes button 0 as the accept button.
    EXPECT_EQ (names.joinIntoString (","), "receivedAcceptImageButton,receivedDeclineImageButton,receivedHideImageButton");

    auto* sentRow = dynamic_cast<KVSentReceivedRowComponent*> (sent.getComponentForRowNumber (0));
    ASSERT_NE (sentRow, nullptr);
    EXPECT_TRUE (sentRow->getButtonsGroup().getButtons().isEmpty());

    // Accepting takes the invitation out of the list at once.
    row->buttonClicked (row->getButtonsGroup().getButtons()[0]);
    // Checked before any pumping, so the row must go within the click itself.
    EXPECT_EQ (received.getNumRows(), 0);
    // Messages the click may have posted run here, while both lists still exist.
    kvtest::pumpFor (50);
}

TEST_F (ViewHooks, NothingIsJoinedOnceTheApplicationHasGone)
{
    s.app.reset();
    juce::Component owner;
    auto list = KVChatHooks::makeNotificationList (owner);
    // The cast gives nullptr for an empty component as well as for another class, so either result
    // passes.
    EXPECT_EQ (dynamic_cast<KVNotificationsListComponent*> (list.component.get()), nullptr);
    KVProjectViewHooks::reportProjectCount (2);   // no header, no hook: nothing happens
}

} // namespace ViewHooksTestFile
