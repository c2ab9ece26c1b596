// The running application after a login, driven along the paths a person takes: the pictures
// the service serves reach the header, a project row and a notification row; a fresh user sees
// the first tip; a project's conversation opens from the Browse tab and talks to the service;
// the chat window and the link's "open" bring their windows up.

#include "ReachableViewsFixture.h"

#include "client/ui/projects/KVComponentSearch.h"
#include "client/app/ApplicationCommandDispatcher.h"
#include "client/app/ChatWindow.h"
#include "client/app/KVLaunchWindowInterface.h"
#include "client/app/header/KVLaunchWindowHeaderBar.h"
#include "client/app/tabs/KVLWTabButtonsBar.h"
#include "client/app/tabs/KVLaunchWindowTabBarButton.h"
#include "client/app/tabs/KVLaunchWindowTabbedPanel.h"
#include "client/comm/ChatAttachment.h"
#include "client/comm/ChatManager.h"
#include "client/model/IUserDataManager.h"
#include "client/model/records/KVUser.h"
#include "common/link/IpcCommon.h"
#include "client/comm/KVIpcServer.h"
#include "client/comm/KVNotificationsListComponent.h"
#include "client/library/ImageCacher.h"
#include "client/ui/chat/files/KVChatTabWorkspaceFileView.h"
#include "client/ui/chat/files/KVLaunchWindowWorkspaceFileViewMenu.h"
#include "client/ui/chat/messages/ChatTreeViewItem.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewHeaderBar.h"
#include "client/ui/chat/workspace/KVCTWorkspaceViewInputBar.h"
#include "client/ui/chat/workspace/KVChatTabWorkspaceView.h"
#include "client/ui/kit/KVTipPinComponent.h"
#include "client/ui/kit/KVTipsManager.h"
#include "client/ui/projects/KVBrowseTab.h"
#include "client/ui/projects/KVLoadProjectTab.h"
#include "client/ui/projects/KVNewProjectTab.h"
#include "client/ui/projects/browse/KVBrowseImages.h"
#include "client/ui/projects/tree/KVLoadProjectTabContent.h"
#include "client/ui/projects/tree/KVProjectList.h"
#include "client/ui/projects/tree/ProjectTreeViewItem.h"
#include "support/client/FakeChat.h"
#include "support/client/FakeProjects.h"
#include "support/client/RecordingPeer.h"

// This file's helpers and tests keep to a namespace of their own: the build compiles test files
// in batches, and two files' local names would meet there.
namespace ReachableViewsTestFile
{

using kvtest::ReachableViews;
using kvtest::pngOf;
using kvtest::withKey;
using kvtest::near;
using kvtest::formValue;
using kvtest::pixelOf;

namespace
{
    // Each colour is led by a different channel (red, green, blue), so a picture that turns up in
    // another's place does not match the colour expected there.
    const juce::Colour avatarColour (200, 30, 40), coverColour (30, 170, 60), noticeColour (40, 60, 210);
}

TEST_F (ReachableViews, TheServedPicturesReachTheHeaderAProjectRowAndANotificationRow)
{
    // Pictures, account, notification and project list are all in place before start(), so the
    // client's first requests already find them. "pictures/missing.png" is not put here, although
    // a project below names it.
    auto& service = s.session.service;
    service.putStored ("pictures/ava.png", pngOf (avatarColour));
    service.putStored ("pictures/cover.png", pngOf (coverColour));
    service.putStored ("pictures/notice.png", pngOf (noticeColour));

    s.session.users.addAccount (kvtest::AppSession::nick, kvtest::AppSession::password,
                                withKey (FakeUsers::userJson (1, kvtest::AppSession::nick, "Demo", "User"), "avatar",
                                         juce::String (service.storageUrl ("pictures/ava.png"))));
    // The notification points at project 9, the "Covered" project below. Its type string is also
    // the key by which the row is looked up at the end of the test, so both must keep the same
    // spelling.
    s.reference.addNotification (502, withKey (FakeReferenceData::notificationJson (502, "revision_commited", R"({"project_id": 9})"),
                                               "thumbnail", juce::String (service.storageUrl ("pictures/notice.png"))));

    // A project with a cover, and one whose cover the service does not give.
    const auto project = [&service] (int id, const char* title, long long date, const std::string& cover)
    {
        // Branch and revision ids are derived from the project id, which keeps them distinct and
        // the references consistent: project 9 gets branch 90 and revision 900, project 8 gets
        // branch 80 and revision 800.
        return "{\"id\": " + std::to_string (id) + ", \"title\": \"" + title + "\", \"user_id\": 1, \"type\": 2, \"date_mod\": "
             + std::to_string (date) + ", \"thumbnail\": \"" + cover + "\", \"branches\": [{\"id\": " + std::to_string (id * 10)
             + ", \"project_id\": " + std::to_string (id) + ", \"version_name\": \"master\", \"user_id\": 1, \"revisions\": [{\"id\": "
             + std::to_string (id * 100) + ", \"software_id\": 2, \"version_id\": " + std::to_string (id * 10)
             + ", \"commit_date\": \"10\", \"title\": \"r\"}]}]}";
    };
    projects.setProjectList ("[" + project (9, "Covered", 200, service.storageUrl ("pictures/cover.png")) + ","
                             + project (8, "Withheld", 100, service.storageUrl ("pictures/missing.png")) + "]");

    auto access = start();

    // The header's avatar: the served picture, in the circle at the left.
    auto& userInfo = access.content().getHeaderBar()->getUserInfo();
    // Half the height serves for x as well as y, because the circle is as wide as the bar is high
    // and sits at the left edge. With a height of 40 the sample is at (20, 20), not in the middle
    // of the whole component.
    const auto centre = juce::Point<int> (userInfo.getHeight() / 2, userInfo.getHeight() / 2);
    // The picture arrives some time after the window does, so the pixel is polled for up to 10
    // seconds. On a timeout the colour actually drawn is printed.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return near (pixelOf (userInfo, centre), avatarColour); }, 10000))
        << pixelOf (userInfo, centre).toDisplayString (true);

    // The project rows: the cover where the folder icon would be; the default project picture
    // while the service withholds one.
    auto* projectTree = access.openProjectTree();
    ASSERT_NE (projectTree, nullptr);
    auto& tree = *projectTree;
    // The row is searched for by name on each call instead of being kept, so the wait below does
    // not hold a pointer to a row while the list is still loading, and the order of the two
    // projects does not matter.
    auto rowNamed = [&tree] (const juce::String& name)
    {
        return kvtest::topRowNamed<ProjectTreeViewItem> (tree, name, [] (ProjectTreeViewItem& row) { return row.name; });
    };
    // A tree item exists before its component does, and the pixels can only be read from the
    // component. Both are therefore awaited for both rows before either is dereferenced.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return rowNamed ("Covered") != nullptr && rowNamed ("Covered")->getItemComponent() != nullptr
                                                  && rowNamed ("Withheld") != nullptr && rowNamed ("Withheld")->getItemComponent() != nullptr; }, 10000));

    // The sample lies 8 pixels in from the left plus half of the 24 pixel picture, so x is 20, at
    // half the row's height.
    auto thumbnailCentre = [] (juce::Component& row) { return juce::Point<int> (8 + 12, row.getHeight() / 2); };
    auto* covered = rowNamed ("Covered")->getItemComponent();
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return near (pixelOf (*covered, thumbnailCentre (*covered)), coverColour); }, 10000))
        << pixelOf (*covered, thumbnailCentre (*covered)).toDisplayString (true);

    // The expected pixel is built the way the row shows it: the row's own background, read at (2,
    // 2) beside the picture, then the default picture scaled to 24 by 24. Translucent parts thus
    // blend with the right colour, and (12, 12) here corresponds to the thumbnail's centre in the
    // row.
    juce::Image expected (juce::Image::ARGB, 24, 24, true);
    {
        juce::Graphics g (expected);
        g.fillAll (pixelOf (*rowNamed ("Withheld")->getItemComponent(), { 2, 2 }));
        g.drawImage (KVBrowseImages::defaultItemThumbnail(), juce::Rectangle<float> (0.0f, 0.0f, 24.0f, 24.0f));
    }
    auto* withheld = rowNamed ("Withheld")->getItemComponent();
    EXPECT_TRUE (near (pixelOf (*withheld, thumbnailCentre (*withheld)), expected.getPixelAt (12, 12)))
        << pixelOf (*withheld, thumbnailCentre (*withheld)).toDisplayString (true);
    kvtest::pumpFor (600);   // the tab's fade-in
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowWithPictures");

    // The notification row: the served picture as its square thumbnail.
    access.open ("Notifications");
    auto* notifications = findDescendantOfClass<KVNotificationsListComponent> (access.content().getNotificationsTab());
    ASSERT_NE (notifications, nullptr);
    KVNotificationListItemComponent* row = nullptr;
    // The row is looked up afresh on each pass and tested for null before its pixel is read. The
    // sample point (31, 30) is the inset (12, 11) plus 19, half the side of a 38 pixel square.
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        row = kvtest::notificationRowOfType (*notifications, "revision_commited");
        return row != nullptr && near (pixelOf (*row, { 12 + 19, 11 + 19 }), noticeColour);
    }, 10000));
    kvtest::pumpFor (600);
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowNotificationsWithPictures");
}

TEST_F (ReachableViews, AFreshUserSeesTheFirstTipOnTheStartButton)
{
    auto access = start();
    auto* tips = KVTipsManager::getInstance();

    // Showing alone is not enough: the anchor is dereferenced further down to find the button, so
    // the wait covers it too.
    ASSERT_TRUE (kvtest::pumpUntil ([tips] { return tips->isShowing() && tips->getCurrentAnchor() != nullptr; }, 10000));
    ASSERT_NE (tips->getCurrentTip(), nullptr);
    EXPECT_EQ (tips->getCurrentTip()->getStrId(), "Start new project button");

    // The pin sits on the button, in the window's content.
    auto& content = access.content();
    auto* pin = tips->getPin();
    ASSERT_NE (pin, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([pin] { return pin->isVisible(); }));
    // This local hides the fixture's start() for the rest of the test, so the application has to
    // be started before this line. The anchor may have lost its component, hence the null check
    // that follows.
    auto* start = tips->getCurrentAnchor()->component.getComponent();
    ASSERT_NE (start, nullptr);
    // The pin's bounds are relative to its parent, so comparing them with the button's area means
    // something only once that parent is the content. The button's own bounds are converted into
    // the content's coordinates for the same reason.
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        return pin->getParentComponent() == &content
            && content.getLocalArea (start, start->getLocalBounds()).contains (pin->getBounds().getCentre());
    }, 5000)) << pin->getBounds().toString();

    // The pin's click opens the tip.
    tips->openCurrentTip();
    kvtest::pumpFor (300);
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowWithFirstTip");
    EXPECT_TRUE (kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowWithFirstTip").existsAsFile());
}

TEST_F (ReachableViews, AFreshUserOpeningTheNotificationsSeesTheTipOnTheFirstNotification)
{
    auto access = start();
    auto* tips = KVTipsManager::getInstance();
    // The tip shown after the start is awaited before the tab changes. The later wait then
    // observes the current tip being replaced, rather than racing with the first one.
    ASSERT_TRUE (kvtest::pumpUntil ([tips] { return tips->isShowing() && tips->getCurrentAnchor() != nullptr; }, 10000));

    access.open ("Notifications");
    auto* notifications = findDescendantOfClass<KVNotificationsListComponent> (access.content().getNotificationsTab());
    ASSERT_NE (notifications, nullptr);
    // The first row is fetched by index further down, which needs a list that has already been
    // filled.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return notifications->getNumRows() > 0; }, 10000));

    // The tip of the tab the person opened, its pin over the first notification's row.
    ASSERT_TRUE (kvtest::pumpUntil ([tips]
    {
        // The tip is recognised by its string id. During the change of tabs there may be no
        // current tip for a while, so null is tested first here, and again in the failure text,
        // which is built after the wait has given up.
        return tips->getCurrentTip() != nullptr && tips->getCurrentTip()->getStrId() == "First notification area"
            && tips->getCurrentAnchor() != nullptr;
    }, 10000)) << (tips->getCurrentTip() != nullptr ? tips->getCurrentTip()->getStrId() : juce::String ("no tip"));

    auto& content = access.content();
    auto* pin = tips->getPin();
    ASSERT_NE (pin, nullptr);
    auto& tree = notifications->getTree();
    auto* firstRow = tree.getRootItem()->getSubItem (0);
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        // Passing true gives the row's position relative to the tree view's own top left corner,
        // with scrolling taken into account. That is the space getLocalArea converts from. It is
        // computed on each pass because the layout may still be settling.
        const auto row = content.getLocalArea (&tree, firstRow->getItemPosition (true));
        return pin->isVisible() && pin->getParentComponent() == &content && row.contains (pin->getBounds().getCentre());
    }, 5000)) << pin->getBounds().toString() << " " << content.getLocalArea (&tree, firstRow->getItemPosition (true)).toString();

    tips->openCurrentTip();
    kvtest::pumpFor (300);
    EXPECT_TRUE (kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowWithNotificationsTip").existsAsFile());
}

namespace
{
    /** Two public projects of Ola's; the user contributes to "Dusk", whose conversation is
        room 77. */
    void browseProjects (FakeChat& chat, FakeProjects& projects)
    {
        // The room's members are 1, the user who signs in, and 7, Ola. The room id must equal the
        // "room_id" of Dusk in the list below. Room 78, named by Dawn, is not created, as no test
        // here opens it.
        chat.addRoom (77, "Dusk", "project", { 1, 7 });
        chat.addMessage (77, "welcome");
        // The counts in the header agree with the two entries. Dusk is listed first and has the
        // later date; openDuskConversation relies on finding it at index 0 of the grid.
        projects.setNewProjects (R"({"limit": 0, "offset": 0, "all": 2, "count": 2, "projects": [
            {"id": 23, "title": "Dusk", "user_id": 7, "type": 3, "date_mod": 200, "software": 2, "rate": 3, "room_id": 77},
            {"id": 24, "title": "Dawn", "user_id": 7, "type": 3, "date_mod": 100, "software": 2, "rate": 3, "room_id": 78}]})");
        // Both projects name a room, so the contributor lists are what sets them apart for the
        // user: id 1 appears under 23 and not under 24.
        projects.setContributors (23, R"([{"id": 7, "type": "owner"}, {"id": 1, "type": "editor"}])");
        projects.setContributors (24, R"([{"id": 7, "type": "owner"}])");
    }

    /** The person opens the Browse tab and Dusk's conversation from its tile. */
    KVChatTabWorkspaceView* openDuskConversation (ReachableViews::TestApplicationAccess& access)
    {
        // browseProjects must have run before the application started. Timeouts are reported by
        // returning null, because GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value; each caller asserts on the result instead.
        access.open ("Browse");
        auto& browse = access.content().getBrowseTab();
        auto& grid = browse.getTiledBrowser().getContainer();
        // The loading flag can also be down before loading has begun, so the number of tiles is
        // checked along with it.
        if (! kvtest::pumpUntil ([&] { return ! browse.isLoading() && grid.getNumItems() == 2; }, 10000))
            return nullptr;

        // Only the project the user contributes to offers its conversation.
        auto* dusk = grid.getItemAt (0);
        EXPECT_EQ (dusk->getCaption(), "Dusk");
        EXPECT_TRUE (dusk->getCommentButton().isVisible());
        EXPECT_FALSE (grid.getItemAt (1)->getCommentButton().isVisible());

        // triggerClick only posts the click, so nothing has opened yet when it returns. The wait
        // below runs the message loop that delivers it.
        dusk->getCommentButton().triggerClick();
        auto& view = browse.getWorkspaceView();
        // Waiting for at least one row means the "welcome" message has come from the service, so
        // callers receive a view that is filled and not merely visible.
        if (! kvtest::pumpUntil ([&] { return view.isShowing() && view.getRoomId() == 77 && view.getRootItem() != nullptr
                                              && view.getRootItem()->getNumSubItems() >= 1; }, 10000))
            return nullptr;
        return &view;
    }
}

TEST_F (ReachableViews, AContributorTalksInTheProjectConversationFromTheBrowseTabAndMovesItIntoAChatWindow)
{
    browseProjects (chat, projects);
    auto access = start();
    auto* opened = openDuskConversation (access);
    ASSERT_NE (opened, nullptr);
    auto& view = *opened;

    // A message sent reaches the service; the reply of the other contributor shows up.
    auto& input = view.getInputBar()->getTextEditor();
    input.grabKeyboardFocus();
    // The second argument asks for a change notification, which the editor posts instead of
    // calling its listeners at once. The short pump that follows lets it arrive before the send
    // button is clicked.
    input.setText ("Is the mix ready?", true);
    kvtest::pumpFor (30);
    view.getInputBar()->getButton ("sendButton").triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        // The body is decoded as a form before comparing, since spaces and the question mark may
        // be escaped on the wire. The empty check has to come first because back() on an empty
        // list is undefined.
        const auto posts = s.session.service.requestsTo ("POST", "/api/rooms/77/messages");
        return ! posts.empty() && formValue (posts.back().body, "message") == "Is the mix ready?";
    }, 10000));

    chat.addMessage (77, "Almost, tonight");
    // Only the top level rows are searched, and rows of another type are skipped by the cast. The
    // root is read on each call and may be null, in which case the answer is simply false.
    auto shows = [&view] (const juce::String& text)
    {
        auto* root = view.getRootItem();
        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            if (auto* row = dynamic_cast<ChatTreeViewItem*> (root->getSubItem (i)); row != nullptr && row->message.GetText() == text)
                return true;
        return false;
    };
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return shows ("Almost, tonight") && shows ("Is the mix ready?"); }, 10000));
    kvtest::pumpFor (600);
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowConversationView");

    // Ctrl-M moves the open conversation into a chat window of its own.
    auto* keys = s.app->getCommandManager()->getKeyMappings();
    // The key goes straight to the command manager's mappings with the launch window as its
    // origin, so the test does not depend on the desktop giving the window focus. The return value
    // tells whether a command took the key. The modifier is Ctrl, or Command on macOS.
    ASSERT_TRUE (keys->keyPressed (juce::KeyPress ('m', juce::ModifierKeys::commandModifier, 0), s.app->launchWindow.get()));
    ChatWindow* window = nullptr;
    ASSERT_TRUE (kvtest::pumpUntil ([&]
    {
        // A chat window is a top level component, so it is found among the desktop's components
        // and not below the launch window.
        for (int i = juce::Desktop::getInstance().getNumComponents(); --i >= 0;)
            if (auto* w = dynamic_cast<ChatWindow*> (juce::Desktop::getInstance().getComponent (i)))
                window = w;
        return window != nullptr;
    }));
    // The window is handed to the fixture's list as soon as it is known, before a later ASSERT can
    // leave the test early.
    chatWindows.emplace_back (window);
    EXPECT_FALSE (view.isVisible());
    ASSERT_NE (window->getView(), nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([window] { return window->getView()->getRoomId() == 77; }, 10000));
}

TEST_F (ReachableViews, TheConversationsFilesBringTheirSideMenuOverTheTabColumnWithTheProjectsBranches)
{
    browseProjects (chat, projects);
    // The room is tied to project 23, which is what the "Branches" button and the tree behind it
    // depend on in this test. The project list below must therefore contain that same id.
    chat.setRoomProject (77, 23);
    chat.addMessage (77, "the stems", R"([{"id": 5, "file_name": "stems.zip", "nice_name": "stems.zip", "uploader_id": 7, "date": 1700000000}])", 7);
    // Dusk has exactly two branches, 230 and 231, and no revisions. The wait on the branches tree
    // further down expects these two as the project's children.
    projects.setProjectList (R"([{"id": 23, "title": "Dusk", "user_id": 7, "type": 3, "date_mod": 200, "branches": [
        {"id": 230, "project_id": 23, "version_name": "master", "user_id": 7, "revisions": []},
        {"id": 231, "project_id": 23, "version_name": "strings", "user_id": 1, "revisions": []}]}])");

    auto access = start();
    auto* opened = openDuskConversation (access);
    ASSERT_NE (opened, nullptr);
    auto& view = *opened;

    // The person opens the conversation's files from its header.
    auto* files = view.getHeaderBar()->getButton ("fileButton");
    ASSERT_NE (files, nullptr);
    files->triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([&view] { return view.getFileView() != nullptr; }, 5000));
    auto* fileView = view.getFileView();
    // The view can be there before its contents, so this also waits for the one attachment,
    // "stems.zip". The "welcome" message adds none.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return fileView->isShowing() && fileView->getAttachments().size() == 1; }, 10000));

    // Over the tab column: "< Back", "Attachments" (chosen) and, for a project's room, "Branches".
    auto* menu = KVLaunchWindowWorkspaceFileViewMenu::getInstanceWithoutCreating();
    // The accessor does not create the menu, so a non-null result shows that opening the files
    // did.
    ASSERT_NE (menu, nullptr);
    ASSERT_TRUE (kvtest::pumpUntil ([menu] { return menu->isShowing(); }, 5000));
    auto& panel = access.panel();
    EXPECT_EQ (menu->getParentComponent(), &panel);
    // The menu takes the exact bounds of the tab bar's viewport, so it lies over the column
    // instead of pushing it aside.
    EXPECT_EQ (menu->getBounds(), panel.getBarsViewport().getBounds());
    EXPECT_EQ (menu->getCurrentView(), fileView);
    EXPECT_TRUE (menu->getBackButton().isShowing());
    EXPECT_TRUE (menu->getAttachmentsButton().isShowing());
    EXPECT_TRUE (menu->getBranchesButton().isShowing());
    EXPECT_TRUE (menu->getAttachmentsButton().isSelected());
    kvtest::pumpFor (300);
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowConversationFiles");

    // "Branches" shows the project's tree in place of the files; "Attachments" brings them back.
    menu->getBranchesButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([fileView] { return fileView->IsBranchesShowing(); }, 5000));
    EXPECT_FALSE (fileView->getList()->isVisible());
    auto* branches = dynamic_cast<KVProjectList*> (fileView->getBranchesList());
    ASSERT_NE (branches, nullptr);
    // The tree fills after it is shown, so each level is checked before the next is read: a root,
    // a first child that is a project item, its name, and then its two branches.
    ASSERT_TRUE (kvtest::pumpUntil ([branches]
    {
        auto* root = branches->getTreeView().getRootItem();
        auto* project = root != nullptr && root->getNumSubItems() > 0 ? dynamic_cast<ProjectTreeViewItem*> (root->getSubItem (0)) : nullptr;
        return project != nullptr && project->name == "Dusk" && project->getNumSubItems() == 2;
    }, 10000));
    kvtest::pumpFor (300);
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowConversationBranches");

    menu->getAttachmentsButton().triggerClick();
    ASSERT_TRUE (kvtest::pumpUntil ([fileView] { return ! fileView->IsBranchesShowing(); }, 5000));
    EXPECT_TRUE (fileView->getList()->isVisible());
    EXPECT_TRUE (menu->getAttachmentsButton().isSelected());

    // "< Back" closes the files and the menu with them; the conversation and the column show.
    menu->getBackButton().triggerClick();
    // The file view and the menu are still read after "< Back", so the test counts on both being
    // hidden, not deleted.
    ASSERT_TRUE (kvtest::pumpUntil ([fileView] { return ! fileView->isVisible(); }, 5000));
    EXPECT_FALSE (menu->isVisible());
    EXPECT_TRUE (view.isShowing());
    EXPECT_TRUE (panel.getBarsViewport().isShowing());
}

TEST_F (ReachableViews, ThePlugInsOpenCommandBringsUpTheHiddenLaunchWindow)
{
    auto access = start ("-h true");
    auto& window = *access.app.launchWindow;
    // The window has to be hidden at this point, or the wait at the end would succeed without the
    // command having done anything.
    ASSERT_FALSE (window.isVisible());

    kvtest::RecordingPeer plugIn;
    ASSERT_TRUE (plugIn.connect());
    // A command is a block of fixed size filled with zeros, with its text at the front. Here the
    // four letters of "open" are followed by zeros only.
    juce::MemoryBlock command (IpcCommon::commandSize, true);
    command.copyFrom ("open", 0, 4);
    ASSERT_TRUE (plugIn.sendMessage (command));

    ASSERT_TRUE (kvtest::pumpUntil ([&window] { return window.isVisible(); }, 10000));
}

// A picture cut short (a JPEG that ended the client when the framework decoded it) served as the
// user's avatar, as the other contributor's avatar and as a chat attachment: the header and the
// conversation show their default pictures, and the client goes on talking to the service.
TEST_F (ReachableViews, ABrokenPictureAsAvatarAndAsAttachmentShowsTheDefaultsAndTheClientGoesOn)
{
    auto& service = s.session.service;
    juce::MemoryBlock cut;
    // A missing fixture stops the test here; otherwise an empty file would be served and a
    // different case would be exercised.
    ASSERT_TRUE (juce::File (KV_TEST_FIXTURES).getChildFile ("fuzz/pictures/jpeg_truncated.jpg").loadFileAsData (cut));
    // The length is passed explicitly because picture data contains zero bytes, and a string built
    // from the pointer alone would end at the first of them.
    service.putStored ("pictures/cut.jpg", std::string (static_cast<const char*> (cut.getData()), cut.getSize()));
    const auto cutAddress = juce::String (service.storageUrl ("pictures/cut.jpg"));

    s.session.users.addAccount (kvtest::AppSession::nick, kvtest::AppSession::password,
                                withKey (FakeUsers::userJson (1, kvtest::AppSession::nick, "Demo", "User"), "avatar", cutAddress));
    s.session.users.addUser (7, withKey (FakeUsers::userJson (7, "ola", "Ola", "North"), "avatar", cutAddress));
    // This creates room 77, so it has to come before the message with the attachment is added to
    // that room.
    browseProjects (chat, projects);
    // The raw string is closed inside the "url" value and reopened after it, because the address
    // is known only at run time. The inner quotes on either side of the join belong to the JSON.
    chat.addMessage (77, "the cover", R"([{"id": 6, "file_name": "cover.jpg", "nice_name": "cover.jpg", "url": ")"
                                          + cutAddress.toStdString() + R"(", "uploader_id": 7, "date": 1700000000}])", 7);

    auto access = start();

    // The header: the avatar was fetched and refused; the default picture in its circle.
    auto& userInfo = access.content().getHeaderBar()->getUserInfo();
    // No running jobs is also true before the download starts, so the request itself must have
    // been seen as well. The short pump afterwards gives the outcome time to reach the header.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! service.requestsTo ("GET", "/storage/pictures/cut.jpg").empty()
                                                  && ImageCacher::getInstance()->getNumRunningJobs() == 0; }, 10000));
    kvtest::pumpFor (200);
    EXPECT_FALSE (IUserDataManager::getManager()->GetSelf()->getLoadedThumbnail().isValid());

    const int h = userInfo.getHeight();
    // As there is no fixed colour to look for, the expected picture is composed here: the header's
    // background, taken from the corner outside the circle, with the default user picture scaled
    // to the bar's height on top.
    juce::Image expected (juce::Image::ARGB, h, h, true);
    {
        juce::Graphics g (expected);
        g.fillAll (pixelOf (userInfo, { 0, 0 }));
        g.drawImage (IUserDataManager::getManager()->getDefaulfUserImage().rescaled (h, h), juce::Rectangle<float> (0.0f, 0.0f, (float) h, (float) h));
    }
    EXPECT_TRUE (near (pixelOf (userInfo, { h / 2, h / 2 }), expected.getPixelAt (h / 2, h / 2)))
        << pixelOf (userInfo, { h / 2, h / 2 }).toDisplayString (true);

    // The conversation: the attachment's row shows the tile of a picture that could not be read.
    auto* opened = openDuskConversation (access);
    ASSERT_NE (opened, nullptr);
    auto& view = *opened;
    // The return type is written out because the two returns, a row pointer and nullptr, would
    // otherwise deduce different types. The row is looked up again at each use, as messages keep
    // arriving.
    auto rowSaying = [&view] (const juce::String& text) -> ChatTreeViewItem*
    {
        auto* root = view.getRootItem();
        for (int i = 0; root != nullptr && i < root->getNumSubItems(); ++i)
            if (auto* row = dynamic_cast<ChatTreeViewItem*> (root->getSubItem (i)); row != nullptr && row->message.GetText() == text)
                return row;
        return nullptr;
    };
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return rowSaying ("the cover") != nullptr && rowSaying ("the cover")->records.size() == 1; }, 10000));
    auto* shown = rowSaying ("the cover")->records[0].displayed;
    ASSERT_NE (shown, nullptr);
    // The finished state is awaited together with a valid image, so the comparison below sees the
    // tile that stays and not one shown during loading.
    ASSERT_TRUE (kvtest::pumpUntil ([shown] { return ! shown->isLoading() && shown->mainImage.isValid(); }, 10000));

    const auto refused = ChatAttachment::makeTile (ChatAttachment::Tile::prohibited, false);
    // The sizes must agree before pixels are compared: reading outside an image yields a
    // transparent colour, so two images that were both too small would seem equal at these points.
    ASSERT_EQ (shown->mainImage.getBounds(), refused.getBounds());
    for (const auto at : { juce::Point<int> (128, 128), juce::Point<int> (60, 128), juce::Point<int> (128, 30) })
        EXPECT_EQ (shown->mainImage.getPixelAt (at.x, at.y), refused.getPixelAt (at.x, at.y));
    ASSERT_NE (rowSaying ("the cover")->component, nullptr);
    EXPECT_TRUE (rowSaying ("the cover")->component->isShowing());

    // The client goes on: a new message of the other contributor shows up.
    chat.addMessage (77, "still there?", "[]", 7);
    // This row can only appear if the client still fetches messages after the avatars and the
    // attachment have failed to decode.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return rowSaying ("still there?") != nullptr; }, 10000));
    kvtest::pumpFor (600);
    kvtest::writeScreenshot (*s.app->launchWindow, "LaunchWindowWithBrokenPictures");
}

} // namespace ReachableViewsTestFile
